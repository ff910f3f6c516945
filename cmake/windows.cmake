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

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME StoneStomp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME StoneStomp-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)  # the debugging information stays in the build folder's copies
include(CPack)
