# list(APPEND ORB_RENDER_SOURCES ...) and link settings in link.cmake
