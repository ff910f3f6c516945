# The Windows executables: resources (icon, manifest, version), subsystems, runtimes linked in,
# SDL's DLLs beside them, and the zip (cpack -G ZIP). Included by the top CMakeLists on Windows.
enable_language(RC)

set(STONESTOMP_VERSION4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(STONESTOMP_MANIFEST ${CMAKE_BINARY_DIR}/stonestomp.manifest)
configure_file(${CMAKE_SOURCE_DIR}/app/stonestomp.manifest ${STONESTOMP_MANIFEST} @ONLY)

# sdl2.pc asks for -mwindows for everything; each executable chooses its own subsystem instead.
get_target_property(sdl_link_options PkgConfig::SDL2 INTERFACE_LINK_OPTIONS)
if(sdl_link_options)
  list(REMOVE_ITEM sdl_link_options -mwindows)
  set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_LINK_OPTIONS "${sdl_link_options}")
endif()

# name, description, GUI (ON) or console (OFF)
function(stonestomp_windows_exe target description gui)
  set(STONESTOMP_NAME ${target})
  set(STONESTOMP_FILE ${target}.exe)
  set(STONESTOMP_DESCRIPTION "${description}")
  configure_file(${CMAKE_SOURCE_DIR}/app/stonestomp.rc.in ${CMAKE_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/${target}.rc)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ${gui}
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/windows)
  # The C, C++ and thread runtimes go inside the executable: only SDL's DLLs ship beside it.
  target_link_options(${target} PRIVATE -static)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${STONESTOMP_MANIFEST})
endfunction()
stonestomp_windows_exe(stonestomp "StoneStomp" ON)
if(TARGET stonestomp-replay)
  stonestomp_windows_exe(stonestomp-replay "StoneStomp replay tool" OFF)
endif()

# SDL2.dll and SDL2_mixer.dll beside the executables, so they run from the build folder too.
find_file(STONESTOMP_SDL2_DLL SDL2.dll PATH_SUFFIXES bin REQUIRED NO_CACHE)
find_file(STONESTOMP_MIXER_DLL SDL2_mixer.dll PATH_SUFFIXES bin REQUIRED NO_CACHE)
add_custom_target(stonestomp_dlls ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/windows
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${STONESTOMP_SDL2_DLL} ${STONESTOMP_MIXER_DLL}
          ${CMAKE_BINARY_DIR}/windows/)

# The distributable: `cpack -G ZIP` in the build folder makes StoneStomp-<version>-windows-x64.zip
# holding the executables, the DLLs, the game folder's pictures and sounds, an empty Data\, a
# how-to-play text and SDL's licences.
install(TARGETS stonestomp RUNTIME DESTINATION .)
if(TARGET stonestomp-replay)
  install(TARGETS stonestomp-replay RUNTIME DESTINATION .)
endif()
install(FILES ${STONESTOMP_SDL2_DLL} ${STONESTOMP_MIXER_DLL} DESTINATION .)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/game/image ${CMAKE_SOURCE_DIR}/game/sound DESTINATION .)
install(DIRECTORY DESTINATION Data)
configure_file(${CMAKE_SOURCE_DIR}/cmake/how-to-play-windows.txt ${CMAKE_BINARY_DIR}/HOW-TO-PLAY.txt @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/HOW-TO-PLAY.txt DESTINATION .)
get_filename_component(sdl_prefix ${STONESTOMP_SDL2_DLL} DIRECTORY)
get_filename_component(sdl_prefix ${sdl_prefix} DIRECTORY)
install(FILES ${sdl_prefix}/share/licenses/SDL2/LICENSE.txt DESTINATION licenses RENAME SDL2.txt)
install(FILES ${sdl_prefix}/share/licenses/SDL2_mixer/LICENSE.txt DESTINATION licenses RENAME SDL2_mixer.txt)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION licenses RENAME StoneStomp.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME StoneStomp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME StoneStomp-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)  # the debugging information stays in the build folder's copies
include(CPack)

# The installer (`cmake --build . --target stonestomp_installer`, with Debian's nsis):
# StoneStomp-<version>-setup.exe installs bin\ (the executables and SDL's DLLs) and
# share\stonestomp\ (pictures and sounds) in Program Files, so the game runs in installed mode and
# keeps Data\ in %APPDATA%\StoneStomp\. Its version is the release CHANGELOG.md notes.
include(${CMAKE_SOURCE_DIR}/cmake/release_notes.cmake)
stonestomp_release_notes(${CMAKE_SOURCE_DIR}/CHANGELOG.md stonestomp "${STONESTOMP_MAINTAINER}")
string(REGEX REPLACE " *<.*$" "" STONESTOMP_DEVELOPER "${STONESTOMP_MAINTAINER}")
set(STONESTOMP_STAGE ${CMAKE_BINARY_DIR}/installer)
set(STONESTOMP_INSTALLER ${CMAKE_BINARY_DIR}/StoneStomp-${PROJECT_VERSION}-setup.exe)
set(STONESTOMP_SDL2_LICENSE ${sdl_prefix}/share/licenses/SDL2/LICENSE.txt)
set(STONESTOMP_MIXER_LICENSE ${sdl_prefix}/share/licenses/SDL2_mixer/LICENSE.txt)
set(data_files "")
foreach(kind image sound)
  string(TOUPPER ${kind}s upper)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/${kind}/*)
  list(SORT files)
  set(STONESTOMP_INSTALL_${upper} "")
  set(STONESTOMP_DELETE_${upper} "")
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    string(APPEND STONESTOMP_INSTALL_${upper} "  File \"${file}\"\n")
    string(APPEND STONESTOMP_DELETE_${upper} "  Delete \"$INSTDIR\\share\\stonestomp\\${kind}\\${name}\"\n")
  endforeach()
  list(APPEND data_files ${files})
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/stonestomp.nsi.in ${CMAKE_BINARY_DIR}/stonestomp.nsi @ONLY)
find_program(STONESTOMP_MAKENSIS makensis)
if(STONESTOMP_MAKENSIS)
  add_custom_command(OUTPUT ${STONESTOMP_INSTALLER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${STONESTOMP_STAGE}
    COMMAND ${CMAKE_STRIP} -o ${STONESTOMP_STAGE}/stonestomp.exe $<TARGET_FILE:stonestomp>
    COMMAND ${CMAKE_STRIP} -o ${STONESTOMP_STAGE}/stonestomp-replay.exe $<TARGET_FILE:stonestomp-replay>
    COMMAND ${STONESTOMP_MAKENSIS} -V2 -INPUTCHARSET UTF8 ${CMAKE_BINARY_DIR}/stonestomp.nsi
    DEPENDS stonestomp stonestomp-replay ${CMAKE_BINARY_DIR}/stonestomp.nsi ${data_files}
    VERBATIM)
  add_custom_target(stonestomp_installer DEPENDS ${STONESTOMP_INSTALLER})
endif()

# The gamepad test for Wine, where Debian's googletest sources are (package googletest).
set(STONESTOMP_GTEST_SOURCE /usr/src/googletest CACHE PATH "googletest's sources (Windows gamepad test)")
if(EXISTS ${STONESTOMP_GTEST_SOURCE}/CMakeLists.txt)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/windows ${CMAKE_BINARY_DIR}/windows-tests EXCLUDE_FROM_ALL)
endif()
