# The toolkit's headers that most files of the game and of its tests include, parsed once for the
# game's library and once for all the tests rather than once for every file: parsing them is about
# half of what a test file costs to compile. A file still includes all it uses, so that it builds
# without them too (-DPT_PRECOMPILE_HEADERS=OFF).
option(PT_PRECOMPILE_HEADERS "Precompile the toolkit headers most files include" ON)

set(PT_GAME_HEADERS
    <QAudioOutput> <QCoreApplication> <QImage> <QLabel> <QList> <QMainWindow> <QMediaPlayer>
    <QMouseEvent> <QPainter> <QPixmap> <QPointer> <QPushButton> <QTimer>
    <algorithm> <array> <functional> <memory> <utility> <vector>)
set(PT_TEST_HEADERS ${PT_GAME_HEADERS} <QApplication> <QSignalSpy> <QTest>)

# pt_precompile_headers(target headers...): `target` precompiles the headers for its own files.
function(pt_precompile_headers target)
    if(PT_PRECOMPILE_HEADERS)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# pt_reuse_headers(target from): `target` uses those `from` precompiled; both must be compiled
# with the same flags. The file that gathers the target's own meta-object code goes without them:
# for a test, whose meta-object code its source includes, it is empty, and loading the headers
# would be all it costs.
function(pt_reuse_headers target from)
    if(PT_PRECOMPILE_HEADERS)
        target_precompile_headers(${target} REUSE_FROM ${from})
        get_target_property(dir ${target} BINARY_DIR)
        set_source_files_properties(${dir}/${target}_autogen/mocs_compilation.cpp
                                    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()
