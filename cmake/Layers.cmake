# The game's layers, in the one order every program, test and benchmark links
# them. A layer is a folder src/<layer>/ with its own CMakeLists.txt; a layer
# with no code yet is left out everywhere.
set(SORTIE_GAME_LAYERS menus ads mission enemies launcher vehicles)

# The engine's modules (src/platform/<module>/, library platform_<module>).
set(SORTIE_PLATFORM_MODULES core prefs physics navigation animation audio render input ui kits)

# The game layers that exist as targets, optionally with the window's
# front end; call after the layers were added.
function(sortie_present_layers out)
  set(present)
  foreach(layer ${SORTIE_GAME_LAYERS} ${ARGN})
    if(TARGET ${layer})
      list(APPEND present ${layer})
    endif()
  endforeach()
  set(${out} ${present} PARENT_SCOPE)
endfunction()
