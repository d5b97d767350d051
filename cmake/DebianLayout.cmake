# Run by CPack on the files of the Debian package just before it packs them
# (CPACK_PRE_BUILD_SCRIPTS): Debian keeps the programs of games in /usr/games, and strips
# executables of their debug information and of the compiler's notes; lintian's overrides for the
# package go where lintian looks for them.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(game ${usr}/games/${CPACK_PT_EXECUTABLE})
file(MAKE_DIRECTORY ${usr}/games)
file(RENAME ${usr}/bin/${CPACK_PT_EXECUTABLE} ${game})
file(GLOB left ${usr}/bin/*)
if(NOT left)
    file(REMOVE_RECURSE ${usr}/bin)
endif()
execute_process(COMMAND ${CPACK_PT_STRIP} --remove-section=.comment --remove-section=.note ${game}
                COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY ${usr}/share/lintian/overrides)
file(COPY_FILE ${CPACK_PT_LINTIAN_OVERRIDES} ${usr}/share/lintian/overrides/${CPACK_PT_EXECUTABLE})
