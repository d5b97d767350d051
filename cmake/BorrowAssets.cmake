# cmake -DFROM=<build folder> -DTARGET=<target> -P BorrowAssets.cmake
# Brings TARGET of the build in FROM up to date, for a build that compiles in its assets
# (PT_ASSETS_FROM). With PT_ASSETS_FRESH set in the environment, whoever started this build has
# done so already and may be building FROM at this very moment, where a second build must not run
# (tools/check.sh builds the two side by side).
if(DEFINED ENV{PT_ASSETS_FRESH})
    message(STATUS "${TARGET} of ${FROM}: up to date already (PT_ASSETS_FRESH)")
    return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${FROM} --target ${TARGET} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TARGET} of ${FROM} could not be brought up to date")
endif()
