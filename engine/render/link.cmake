# orb_render links: the scene graph publicly; SDL2 (image/ttf codecs) and GL ES / EGL privately,
# so nothing above the engine sees a backend header.
pkg_check_modules(ORB_RENDER_DEPS REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf glesv2 egl)
target_link_libraries(orb_render PUBLIC orb_scene orb_files PRIVATE PkgConfig::ORB_RENDER_DEPS)
