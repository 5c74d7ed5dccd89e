# The spine of the game: ship, game layer, HUD, game scene, start-up and the run driver
# (command line, input recording and replay, autoplay, report). main.cpp is the executable's.
list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/core/KivHero.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/core/KivGame.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ui/KivGameUI.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/KivApplication.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/KivGameScene.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/RunOptions.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/InputLog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/Autoplay.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/RunDriver.cpp
)
