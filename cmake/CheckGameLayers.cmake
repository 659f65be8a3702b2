# Fails when a game source includes a header of a higher game layer, or a mini-game kind includes
# another kind. Run with: cmake -DGAME_DIR=<game/> -DSTAMP=<file> -P CheckGameLayers.cmake
# The layers, lowest first. Files directly under game/ (the install and main) sit above them all.
set(layers base services flow screens rewards minigames dev)

function(layer_of path out_rank out_kind)
  set(rank 99)
  set(kind "")
  if(path MATCHES "^([a-z_0-9]+)/(.*)$")
    list(FIND layers "${CMAKE_MATCH_1}" rank)
    if(rank EQUAL -1)
      set(rank 99)
    endif()
    if(CMAKE_MATCH_1 STREQUAL "minigames" AND CMAKE_MATCH_2 MATCHES "^([a-z_0-9]+)/")
      set(kind "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out_rank} ${rank} PARENT_SCOPE)
  set(${out_kind} "${kind}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${GAME_DIR}" "${GAME_DIR}/*.h" "${GAME_DIR}/*.cpp")
set(errors "")
foreach(src ${sources})
  if(src MATCHES "(^|/)tests/")
    continue()  # tests may reach any layer they exercise
  endif()
  layer_of("${src}" src_rank src_kind)
  # Every include that may name a game header: "game/...", <game/...>, and a quoted path relative
  # to the including file ("../screens/page.h").
  file(STRINGS "${GAME_DIR}/${src}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  get_filename_component(src_dir "${src}" DIRECTORY)
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^\">]*)[\">].*$" "\\1;\\2" parts "${line}")
    list(GET parts 0 bracket)
    list(GET parts 1 path)
    if(path MATCHES "^game/(.*)$")
      set(inc "${CMAKE_MATCH_1}")
    elseif(bracket STREQUAL "<" OR path MATCHES "^engine/")
      continue()  # the system's, a library's or the engine's
    else()
      cmake_path(SET inc NORMALIZE "${src_dir}/${path}")
      if(inc MATCHES "^\\.\\./")
        continue()  # outside the game
      endif()
    endif()
    layer_of("${inc}" inc_rank inc_kind)
    if(inc_rank GREATER src_rank)
      list(GET layers ${src_rank} src_layer)
      string(APPEND errors "  game/${src} (layer ${src_layer}) includes game/${inc}, a higher layer\n")
    elseif(src_kind AND inc_kind AND NOT src_kind STREQUAL inc_kind)
      string(APPEND errors "  game/${src} (kind ${src_kind}) includes game/${inc} of kind ${inc_kind}\n")
    elseif(NOT src_kind AND inc_kind AND src_rank LESS 99)
      string(APPEND errors "  game/${src} includes game/${inc}: only a kind's own folder and the install see a kind\n")
    endif()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Game layers broken (each layer includes only itself and the layers below: "
                      "base < services < flow < screens < rewards < minigames < dev):\n${errors}")
endif()
file(WRITE "${STAMP}" "ok\n")
