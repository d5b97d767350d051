# Turns resource/catalogue.tsv into build rules: one generator run per asset, written into the build
# tree, then the nine bundles compiled from copies of resource/*.qrc that name where each asset lies.

set(PT_ART_DIR ${CMAKE_SOURCE_DIR}/art CACHE PATH "The drawings and scores the assets are made from")

# A build may compile in what another build of this tree drew, instead of drawing it again: the
# sanitizer build takes the default build's pictures, sounds and icons, which that build's
# optimised generator draws once for both. The other build brings them up to date first.
set(PT_ASSETS_FROM "" CACHE PATH
    "Another build folder of this tree whose drawn assets this build compiles in (empty: draw them here)")
set(PT_BORROW_ASSETS OFF)
if(PT_ASSETS_FROM)
    if(EXISTS ${PT_ASSETS_FROM}/CMakeCache.txt)
        set(PT_BORROW_ASSETS ON)
        message(STATUS "Assets: compiled in from ${PT_ASSETS_FROM}")
    else()
        message(STATUS "Assets: ${PT_ASSETS_FROM} is not configured yet, so this build draws its own")
    endif()
endif()
if(PT_BORROW_ASSETS)
    set(PT_ASSET_DIR ${PT_ASSETS_FROM}/resource)
    set(PT_ICON_DIR ${PT_ASSETS_FROM}/icons)
    # Nothing here runs the generator.
    set_target_properties(assetgen PROPERTIES EXCLUDE_FROM_ALL ON)
else()
    set(PT_ASSET_DIR ${CMAKE_BINARY_DIR}/resource)
    set(PT_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
endif()

# The target that brings a borrowed build's `target` up to date (BorrowAssets.cmake), its files
# `outputs`; after the targets named in `after`, so that only one build runs in the other folder
# at a time.
function(pt_borrow_assets name target outputs after)
    add_custom_target(${name}
        COMMAND ${CMAKE_COMMAND} -DFROM=${PT_ASSETS_FROM} -DTARGET=${target}
                -P ${CMAKE_SOURCE_DIR}/cmake/BorrowAssets.cmake
        BYPRODUCTS ${outputs}
        COMMENT "Bringing ${target} of ${PT_ASSETS_FROM} up to date"
        VERBATIM)
    if(after)
        add_dependencies(${name} ${after})
    endif()
endfunction()
set(PT_CATALOGUE ${CMAKE_SOURCE_DIR}/resource/catalogue.tsv)
set(PT_BUNDLES res res1 res2 res3 res4 res5 res6 res7 res_sound)

# Reads the catalogue into pt_asset_<n>_{path,recipe,args} and the count pt_asset_count.
function(pt_read_catalogue)
    file(STRINGS ${PT_CATALOGUE} lines)
    set(n 0)
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()
        string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
        list(GET fields 0 path)
        list(GET fields 1 recipe)
        set(pt_asset_${n}_path ${path} PARENT_SCOPE)
        set(pt_asset_${n}_recipe ${recipe} PARENT_SCOPE)
        set(pt_asset_${n}_fields "${fields}" PARENT_SCOPE)
        math(EXPR n "${n} + 1")
    endforeach()
    set(pt_asset_count ${n} PARENT_SCOPE)
endfunction()

# The source files that an asset is made from, besides what the generator reports in its depfile.
function(pt_asset_inputs path recipe fields out)
    get_filename_component(folder ${path} DIRECTORY)
    get_filename_component(name ${path} NAME_WLE)
    set(from "")
    foreach(field IN LISTS fields)
        if(field MATCHES "^from=(.*)$")
            set(from ${CMAKE_MATCH_1})
        endif()
    endforeach()
    if(recipe STREQUAL "picture" OR recipe STREQUAL "animation")
        set(inputs ${PT_ART_DIR}/${folder}/${name}.svg)
    elseif(recipe STREQUAL "silhouette")
        set(inputs ${PT_ART_DIR}/${folder}/${from}.svg)
    elseif(recipe STREQUAL "tile")
        set(inputs ${PT_ASSET_DIR}/${folder}/${from}.png)
    elseif(recipe STREQUAL "sound")
        set(inputs ${PT_ART_DIR}/${folder}/${name}.score)
    else()
        set(inputs "")
    endif()
    set(${out} ${inputs} PARENT_SCOPE)
endfunction()

# Checks that a bundle description lists exactly the catalogue's files of its folder.
function(pt_check_bundle qrc folder catalogue_files)
    file(READ ${qrc} text)
    string(REGEX MATCHALL "<file[^>]*>[^<]+</file>" entries "${text}")
    set(listed "")
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "<file[^>]*>([^<]+)</file>" "\\1" file "${entry}")
        list(APPEND listed ${file})
    endforeach()
    list(SORT listed)
    set(expected ${catalogue_files})
    list(SORT expected)
    if(NOT listed STREQUAL expected)
        message(FATAL_ERROR "${qrc} and resource/catalogue.tsv disagree about ${folder}:\n"
                            "  bundle:    ${listed}\n  catalogue: ${expected}")
    endif()
endfunction()

function(pt_add_asset_bundles out_objects)
    pt_read_catalogue()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PT_CATALOGUE})

    set(all_outputs "")
    math(EXPR last "${pt_asset_count} - 1")
    foreach(i RANGE ${last})
        set(path ${pt_asset_${i}_path})
        set(recipe ${pt_asset_${i}_recipe})
        set(fields "${pt_asset_${i}_fields}")
        get_filename_component(folder ${path} DIRECTORY)
        list(APPEND files_${folder} ${path})

        set(output ${PT_ASSET_DIR}/${path})
        list(APPEND all_outputs ${output})
        if(PT_BORROW_ASSETS)
            continue()
        endif()
        pt_asset_inputs(${path} ${recipe} "${fields}" inputs)
        # The generator lists every source file it read; a file drawn from nothing needs no list.
        set(depfile_args "")
        set(depfile_option "")
        if(inputs)
            set(depfile ${CMAKE_BINARY_DIR}/asset-deps/${path}.d)
            set(depfile_args --depfile ${depfile})
            set(depfile_option DEPFILE ${depfile})
        endif()
        # A tile is cut where its whole picture's line puts it; that line changes the whole
        # picture's command, so the whole is drawn again, and the tile with it.
        if(recipe STREQUAL "tile")
            list(APPEND depfile_args --catalogue ${PT_CATALOGUE})
        endif()
        add_custom_command(
            OUTPUT ${output}
            COMMAND assetgen --art ${PT_ART_DIR} --out ${PT_ASSET_DIR} ${depfile_args} ${fields}
            DEPENDS assetgen ${inputs}
            ${depfile_option}
            COMMENT "Drawing ${path}"
            VERBATIM)
    endforeach()

    set(objects "")
    foreach(bundle IN LISTS PT_BUNDLES)
        set(qrc ${CMAKE_SOURCE_DIR}/resource/${bundle}.qrc)
        file(READ ${qrc} text)
        string(REGEX MATCH "<file[^>]*>([a-z_0-9]+)/" _ "${text}")
        set(folder ${CMAKE_MATCH_1})
        pt_check_bundle(${qrc} ${folder} "${files_${folder}}")
        # The copy names each asset by where it lies, under the name it has in the bundle.
        string(REGEX REPLACE "<file>([^<]+)</file>" "<file alias=\"\\1\">${PT_ASSET_DIR}/\\1</file>"
               text "${text}")
        file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/bundles/${bundle}.qrc CONTENT "${text}" @ONLY)
        qt_add_big_resources(bundle_objects ${CMAKE_BINARY_DIR}/bundles/${bundle}.qrc
                             OPTIONS --compress-algo zlib --format-version 3)
        list(APPEND objects ${bundle_objects})
    endforeach()
    if(PT_BORROW_ASSETS)
        pt_borrow_assets(pt_assets pt_assets "${all_outputs}" "")
    else()
        add_custom_target(pt_assets DEPENDS ${all_outputs})
    endif()
    add_custom_target(pt_resources ALL DEPENDS ${objects})

    set(${out_objects} ${objects} PARENT_SCOPE)
endfunction()

# The application icon, drawn from art/icon.svg like every other picture: the icon file of the
# Windows executable (PT_APP_ICON) and, for the desktop's icon theme, a PNG at each of the theme's
# usual sizes and the drawing itself as the scalable icon, all named after the application id.
# Sets PT_ICON_THEME_FILES to the theme's files, relative to PT_ICON_THEME_DIR, and
# PT_APP_ICON_RESOURCE to the source that compiles the theme's pictures into the game.
set(PT_ICON_SIZES 16 24 32 48 64 128 256)
function(pt_add_app_icons app_id)
    set(dir ${PT_ICON_DIR})
    set(icons windows/pull-together.ico=124)
    set(theme_files "")
    foreach(size IN LISTS PT_ICON_SIZES)
        list(APPEND theme_files ${size}x${size}/apps/${app_id}.png)
        list(APPEND icons hicolor/${size}x${size}/apps/${app_id}.png=${size})
    endforeach()
    list(APPEND theme_files scalable/apps/${app_id}.svg)
    list(APPEND icons hicolor/scalable/apps/${app_id}.svg=124)

    set(outputs "")
    foreach(icon IN LISTS icons)
        string(REPLACE "=" ";" icon ${icon})
        list(GET icon 0 path)
        list(GET icon 1 size)
        list(APPEND outputs ${dir}/${path})
        if(PT_BORROW_ASSETS)
            continue()
        endif()
        set(depfile ${CMAKE_BINARY_DIR}/asset-deps/icons/${path}.d)
        # A size small enough to lose the big drawing's detail has a drawing of its own.
        set(drawings ${PT_ART_DIR}/icon.svg)
        if(EXISTS ${PT_ART_DIR}/icon-${size}.svg)
            list(APPEND drawings ${PT_ART_DIR}/icon-${size}.svg)
        endif()
        add_custom_command(
            OUTPUT ${dir}/${path}
            COMMAND assetgen --art ${PT_ART_DIR} --out ${dir} --depfile ${depfile}
                    ${path} icon ${size}x${size}
            DEPENDS assetgen ${drawings}
            DEPFILE ${depfile}
            COMMENT "Drawing the application icon ${path}"
            VERBATIM)
    endforeach()
    if(PT_BORROW_ASSETS)
        pt_borrow_assets(pt_app_icon pt_app_icon "${outputs}" pt_assets)
    else()
        add_custom_target(pt_app_icon ALL DEPENDS ${outputs})
    endif()

    # The theme's pictures compiled into the game as :/icon/<size>.png, for the icon of its windows
    # where the desktop's theme has none.
    set(qrc "<RCC>\n  <qresource prefix=\"/icon\">\n")
    foreach(size IN LISTS PT_ICON_SIZES)
        string(APPEND qrc "    <file alias=\"${size}.png\">"
                          "${dir}/hicolor/${size}x${size}/apps/${app_id}.png</file>\n")
    endforeach()
    string(APPEND qrc "  </qresource>\n</RCC>\n")
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/bundles/icon.qrc CONTENT "${qrc}" @ONLY)
    qt_add_resources(resource ${CMAKE_BINARY_DIR}/bundles/icon.qrc)
    # Compiled once, not once for every executable that links it.
    add_library(pt_app_icon_resource OBJECT ${resource})
    target_link_libraries(pt_app_icon_resource PRIVATE Qt6::Core)
    set_target_properties(pt_app_icon_resource PROPERTIES AUTOMOC OFF)
    set(PT_APP_ICON_RESOURCE $<TARGET_OBJECTS:pt_app_icon_resource> PARENT_SCOPE)

    set(PT_APP_ICON ${dir}/windows/pull-together.ico PARENT_SCOPE)
    set(PT_ICON_THEME_DIR ${dir}/hicolor PARENT_SCOPE)
    set(PT_ICON_THEME_FILES ${theme_files} PARENT_SCOPE)
endfunction()
