# The Windows build (mingw-w64 cross build, see README "Windows"): how the programs are
# linked, how its tests run under Wine, and the folder the installer packs.

# A deeper stack for every program, as Linux gives: Windows' default 1 MB is little for
# the readers' nesting in hostile files.
string(APPEND CMAKE_EXE_LINKER_FLAGS " -Wl,--stack,8388608")
# Programs carry the mingw runtime's C and C++ libraries in their DLLs beside them; the
# three runtime DLLs come with the installer.

if(CMAKE_CROSSCOMPILING)
    # ctest runs every test program through Wine.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/windows/wine_run.sh)
    # Tests start the command-line tool as a Linux command (through the checkers' helper):
    # this launcher hands it to Wine.
    set(TANDOREL_WINE_CLI ${CMAKE_BINARY_DIR}/tandorel-cli-wine)
    file(WRITE ${TANDOREL_WINE_CLI}
        "#!/bin/sh\nexec '${CMAKE_SOURCE_DIR}/scripts/windows/wine_run.sh' --from-host "
        "'${CMAKE_BINARY_DIR}/tandorel-cli.exe' \"$@\"\n")
    file(CHMOD ${TANDOREL_WINE_CLI} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

# What the installer puts on a store's PC, gathered in <build>/dist by the target
# windows-dist: the three programs, the DLLs they load, Qt's plugins and its Chinese texts.
function(tandorel_windows_dist)
    if(NOT TARGET tandorel)
        return()
    endif()
    get_filename_component(_deps "${Qt6_DIR}/../../.." ABSOLUTE)
    set(_dist ${CMAKE_BINARY_DIR}/dist)
    set(_dlls Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport icuuc72 icuin72 icudt72 libzip
        libxml2 libexpat-1 libxlsxwriter zlib1 libstdc++-6 libgcc_s_seh-1 libwinpthread-1)
    set(_copy)
    foreach(_dll ${_dlls})
        list(APPEND _copy COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_deps}/bin/${_dll}.dll ${_dist}/)
    endforeach()
    foreach(_plugin platforms/qwindows platforms/qoffscreen styles/qwindowsvistastyle
            imageformats/qgif imageformats/qico imageformats/qjpeg)
        get_filename_component(_folder ${_plugin} DIRECTORY)
        list(APPEND _copy COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${_deps}/plugins/${_plugin}.dll ${_dist}/${_folder}/)
    endforeach()
    find_file(TANDOREL_QT_ZH_QM qtbase_zh_CN.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH
        NO_CMAKE_FIND_ROOT_PATH)
    if(NOT TANDOREL_QT_ZH_QM)
        message(FATAL_ERROR "qtbase_zh_CN.qm not found (package qt6-translations-l10n)")
    endif()
    add_custom_target(windows-dist
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_dist}/platforms ${_dist}/styles
            ${_dist}/imageformats ${_dist}/translations
        ${_copy}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TANDOREL_QT_ZH_QM} ${_dist}/translations/
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:tandorel>
            $<TARGET_FILE:tandorel-cli> $<TARGET_FILE:tandorel-sheet-pdf> ${_dist}/
        DEPENDS tandorel tandorel-cli tandorel-sheet-pdf
        COMMENT "Gathering the Windows programs and their DLLs in ${_dist}")
endfunction()
