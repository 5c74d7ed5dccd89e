# orb_files: search paths, the writable directory, whole-file reads, atomic writes and property
# lists (tinyxml2). No SDL, so tools and headless tests link it freely.
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
add_library(orb_files STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/FileUtils.cpp
)
target_link_libraries(orb_files PUBLIC orb_base PRIVATE PkgConfig::TINYXML2)
