# Tests of the game's foundation: payload value, event bus, geometry, saved data, sounds,
# services. Included by tests/game/CMakeLists.txt; lists only files that exist.
orb_add_test(test_game_foundation
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/foundation/JsonTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/foundation/EventBusTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/foundation/FuncTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/foundation/GDTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/foundation/SoundsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/foundation/ServicesTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/foundation/TexturesTest.cpp
  LIBS veltranix_game)
