# Every dependency is a Debian package; nothing is downloaded or vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)

if(NOT SORTIE_FUZZ)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
endif()

pkg_check_modules(BULLET IMPORTED_TARGET bullet)

# Debian ships Recast/Detour headers and static/shared libs without a CMake
# package config, so locate them by hand.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation)
find_library(RECAST_LIB Recast)
find_library(DETOUR_LIB Detour)
find_library(DETOUR_CROWD_LIB DetourCrowd)
if(RECAST_INCLUDE_DIR AND RECAST_LIB AND DETOUR_LIB AND DETOUR_CROWD_LIB)
  add_library(recastnavigation INTERFACE)
  target_include_directories(recastnavigation SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
  target_link_libraries(recastnavigation INTERFACE ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})
endif()
