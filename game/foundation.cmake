# Foundation of the game library: payload value, event bus, saved data, resources, geometry,
# platform services. Included by game/CMakeLists.txt; lists only files that exist.
list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/json98/Json.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/GameEvents.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/KivObserver.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/KivSubject.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/Func.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/GD.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/KivGameSounds.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/data/Textures.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/KivServicesPlugin.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/KivServicesDesktop.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/KivServicesRecording.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/KivServices.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/KivHost.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/KivHostDesktop.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/KivHostRecording.cpp
)
