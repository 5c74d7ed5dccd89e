# Tests of the game's spine: ship, game layer, HUD, game scene. Included by
# tests/game/CMakeLists.txt; lists only files that exist.
orb_add_test(test_game_spine
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/spine/HeroTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/spine/GameLayerTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/spine/HudTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/spine/SceneTest.cpp
  LIBS veltranix_game)
