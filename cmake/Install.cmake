# Where `cmake --install` puts the game, laid out as desktop games are on Linux, and the Debian
# package that CPack makes from the same layout (`cmake --build <build> --target package`).

include(GNUInstallDirs)

set(PT_EXECUTABLE pull-together)
set(PT_PACKAGE_MAINTAINER "Pull Together developers <developers@pulltogether.invalid>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")

install(TARGETS pull-together RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
    set(packaging ${CMAKE_SOURCE_DIR}/packaging)
    set(out ${CMAKE_BINARY_DIR}/packaging)

    # The menu entry and what software centres show, each with the translations of po/ merged in
    # by msgfmt (tools/update-po.sh brings the translations up to date with the English text).
    find_program(PT_MSGFMT msgfmt REQUIRED)
    set(po ${CMAKE_SOURCE_DIR}/po)
    file(STRINGS ${po}/LINGUAS languages REGEX "^[^#]")
    list(TRANSFORM languages APPEND .po)
    list(TRANSFORM languages PREPEND ${po}/ OUTPUT_VARIABLE translations)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${po}/LINGUAS)
    set(translated "")
    foreach(file desktop metainfo.xml)
        # msgfmt finds the rules for an AppStream file by its name, so the template keeps it.
        set(template ${out}/untranslated/${PT_APP_ID}.${file})
        configure_file(${packaging}/pull-together.${file}.in ${template} @ONLY)
        if(file STREQUAL "desktop")
            set(kind --desktop)
        else()
            set(kind --xml)
        endif()
        add_custom_command(
            OUTPUT ${out}/${PT_APP_ID}.${file}
            COMMAND ${PT_MSGFMT} ${kind} --template=${template} -d ${po}
                    -o ${out}/${PT_APP_ID}.${file}
            DEPENDS ${template} ${translations} ${po}/LINGUAS
            COMMENT "Merging the translations into ${PT_APP_ID}.${file}"
            VERBATIM)
        list(APPEND translated ${out}/${PT_APP_ID}.${file})
    endforeach()
    add_custom_target(pt_translated_entries ALL DEPENDS ${translated})
    install(FILES ${out}/${PT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${out}/${PT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    foreach(icon IN LISTS PT_ICON_THEME_FILES)
        get_filename_component(folder ${icon} DIRECTORY)
        install(FILES ${PT_ICON_THEME_DIR}/${icon}
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${folder})
    endforeach()

    # The manual page and the package's changelog go compressed, without a time stamp, as Debian
    # ships them; copies are made first because gzip replaces the file it compresses.
    find_program(PT_GZIP gzip REQUIRED)
    configure_file(${packaging}/pull-together.6.in ${out}/${PT_EXECUTABLE}.6 @ONLY)
    configure_file(${packaging}/changelog.in ${out}/changelog @ONLY)
    set(compressed "")
    foreach(file ${PT_EXECUTABLE}.6 changelog)
        add_custom_command(
            OUTPUT ${out}/gz/${file}.gz
            COMMAND ${CMAKE_COMMAND} -E copy ${out}/${file} ${out}/gz/${file}
            COMMAND ${PT_GZIP} -9nf ${out}/gz/${file}
            DEPENDS ${out}/${file}
            COMMENT "Compressing ${file}"
            VERBATIM)
        list(APPEND compressed ${out}/gz/${file}.gz)
    endforeach()
    add_custom_target(pt_compressed_docs ALL DEPENDS ${compressed})
    install(FILES ${out}/gz/${PT_EXECUTABLE}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
    install(FILES ${out}/gz/changelog.gz ${packaging}/copyright
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PT_EXECUTABLE})

    set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME ${PT_EXECUTABLE})
set(CPACK_PACKAGE_VENDOR "Pull Together developers")
set(CPACK_PACKAGE_CONTACT ${PT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture puzzles for small children, told as a folk tale")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Pull Together retells the folk tale of the giant turnip: a grandfather, a\n"
    "grandmother, a granddaughter, a dog, a cat and a mouse join one by one to\n"
    "pull the turnip out of the ground. Each figure brings a small task: sorting\n"
    "vegetables, finding tools, baking, colouring a portrait, a picture puzzle,\n"
    "a memory game and a path of turning tiles.\n"
    "\n"
    "The game is made for children who cannot read yet: every instruction is a\n"
    "picture and everything is done with the mouse. It uses no network and\n"
    "writes no files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_NAME ${PT_EXECUTABLE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the game links come from dpkg-shlibdeps. The media back end loads GStreamer
# plug-ins at run time, which no linker sees: appsrc and decodebin of the "base" set read the
# sounds from the executable, the "good" set decodes them (mpegaudioparse and mpg123audiodec for
# the MP3s, wavparse for the WAVs) and plays them through PulseAudio or PipeWire (pulsesink),
# after audioconvert and audioresample of the "base" set.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
# Qt's Wayland platform, so that the game runs natively on a Wayland desktop (Debian's default)
# rather than through XWayland, and GStreamer's ALSA output for a machine with neither PulseAudio
# nor PipeWire, where the game would be silent.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, gstreamer1.0-alsa")
# Moves the game to /usr/games and strips it, as Debian lays out and strips its games, and adds
# lintian's overrides for the package.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianLayout.cmake)
set(CPACK_PT_LINTIAN_OVERRIDES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides)
set(CPACK_PT_EXECUTABLE ${PT_EXECUTABLE})
set(CPACK_PT_STRIP ${CMAKE_STRIP})

include(CPack)
