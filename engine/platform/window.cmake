# orb_platform: the Application loop, the SDL window / offscreen GL context, input translation.
# SDL stays private; game code sees only engine headers.
pkg_check_modules(ORB_PLATFORM_SDL REQUIRED IMPORTED_TARGET sdl2)
add_library(orb_platform STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/Application.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Clipboard.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Keys.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Window.cpp
)
target_link_libraries(orb_platform PUBLIC orb_scene orb_render orb_audio
                                   PRIVATE PkgConfig::ORB_PLATFORM_SDL)
