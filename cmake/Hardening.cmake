# Debian's hardening for the game and everything linked with it (pt_hardening), as Debian builds
# its own packages: the flags that
# dpkg-buildflags gives with all its hardening features on (fortified C library calls, the stack
# protector, read-only relocations and immediate binding; gcc makes position-independent
# executables already). Its optimisation, debug and path flags are left to the build type.
# Off by default in the sanitizer build and in a Debug build, where fortified calls need an
# optimisation they do not have, and where dpkg-buildflags is missing.
find_program(PT_DPKG_BUILDFLAGS dpkg-buildflags)
set(pt_hardening_default OFF)
if(PT_DPKG_BUILDFLAGS AND NOT PT_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(pt_hardening_default ON)
endif()
option(PT_HARDENING "Build with Debian's hardening flags from dpkg-buildflags"
       ${pt_hardening_default})

add_library(pt_hardening INTERFACE)
if(PT_HARDENING)
    if(NOT PT_DPKG_BUILDFLAGS)
        message(FATAL_ERROR "PT_HARDENING needs dpkg-buildflags (Debian package dpkg-dev)")
    endif()
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${PT_DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*)$")
        if(kind STREQUAL "LDFLAGS")
            target_link_options(pt_hardening INTERFACE ${flags})
        else()
            target_compile_options(pt_hardening INTERFACE ${flags})
        endif()
        message(STATUS "Hardening, ${kind}: ${flags}")
    endforeach()
endif()
