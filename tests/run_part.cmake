# cmake -DTEST=<Qt Test executable> -DPART=<k> -DPARTS=<n> -P run_part.cmake
# Runs part k of n of a Qt Test executable: of all its test functions' data rows, as the executable
# lists them (-datatags), every n-th one from the k-th on; the n parts together run every row once.
# A function without data counts as one row.

execute_process(COMMAND ${TEST} -datatags OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TEST} -datatags failed (${status}):\n${listing}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(rows "")
set(index 0)
foreach(line IN LISTS lines)
    # "<class> <function>" or "<class> <function> <data tag>"
    if(NOT line MATCHES "^[A-Za-z_0-9]+ ([A-Za-z_0-9]+)( (.*))?$")
        continue()
    endif()
    set(row ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_2)
        set(row "${row}:${CMAKE_MATCH_3}")
    endif()
    math(EXPR mine "${index} % ${PARTS} + 1")
    if(mine EQUAL PART)
        list(APPEND rows "${row}")
    endif()
    math(EXPR index "${index} + 1")
endforeach()
# With no rows named, the executable would run all of them.
if(NOT rows)
    message(FATAL_ERROR "${TEST} lists ${index} rows, none of them for part ${PART} of ${PARTS}")
endif()

execute_process(COMMAND ${TEST} ${rows} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "part ${PART} of ${PARTS} of ${TEST} failed (${status})")
endif()
