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

# Links a target to other libraries; the project's own libraries (platform_*
# and the game layers) are linked whole so that the types they register from
# static initialisers are never dropped. Every link to them goes through
# here, since one library may not be linked both whole and plain.
set(SORTIE_OWN_LIBS)
foreach(mod ${SORTIE_PLATFORM_MODULES})
  list(APPEND SORTIE_OWN_LIBS platform_${mod})
endforeach()
list(APPEND SORTIE_OWN_LIBS ${SORTIE_GAME_LAYERS} frontend)
function(sortie_link target scope)
  foreach(lib ${ARGN})
    if(lib IN_LIST SORTIE_OWN_LIBS AND NOT TARGET ${lib})
      # A module with no code yet links as nothing.
    elseif(lib IN_LIST SORTIE_OWN_LIBS)
      target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    else()
      target_link_libraries(${target} ${scope} ${lib})
    endif()
  endforeach()
endfunction()
