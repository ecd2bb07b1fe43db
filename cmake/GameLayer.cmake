# A game layer: one static library made of every .cpp under src/<layer>/,
# linking the whole engine. The layers call each other both ways (a soldier
# reports its death to the level manager, which switches soldiers off), so
# they do not link each other; every program links all of them whole.
function(sortie_game_layer name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  sortie_link(${name} PUBLIC platform ${ARGN})
endfunction()
