# Tests of the game's spine: ship, game layer, HUD, game scene, start-up and the run driver.
# Included by tests/game/CMakeLists.txt; lists only files that exist.
orb_add_test(test_game_spine
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/spine/HeroTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/spine/GameLayerTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/spine/HudTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/spine/SceneTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/spine/RunTest.cpp
  LIBS veltranix_game)
# The round trip through the real executable needs it built first.
if(TARGET veltranix)
  add_dependencies(test_game_spine veltranix)
  target_compile_definitions(test_game_spine PRIVATE VELTRANIX_EXE="$<TARGET_FILE:veltranix>")
endif()
