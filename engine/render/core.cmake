# Renderer core and node kinds (owner: render). Effects live in effects.cmake.
list(APPEND ORB_RENDER_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/DrawNode.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Image.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Label.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LayerColor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Renderer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Sprite.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Texture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/internal/FontAtlas.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/internal/GLRenderer.cpp
)
