# cmake --install gives a folder that runs from anywhere: installed, then moved, the game finds its
# content beside its executable (and not in the source tree: without the installed main scene it
# cannot start).
file(REMOVE_RECURSE "${DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${DIR}/first"
                RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (exit ${code}): ${err}")
endif()
file(RENAME "${DIR}/first" "${DIR}/moved")
set(game "${DIR}/moved/bin/lockup")
set(content "${DIR}/moved/share/lockup/content")
foreach(needed "${game}" "${content}/Scenes/Main.scene.json" "${content}/UI/Atlas.json" "${content}/Audio/button.ogg")
  if(NOT EXISTS "${needed}")
    message(FATAL_ERROR "the installed folder lacks ${needed}")
  endif()
endforeach()

execute_process(COMMAND "${game}" --validate WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the moved game's content does not validate (exit ${code}): ${err}")
endif()
execute_process(COMMAND "${game}" --headless --frames 120 --data-dir "${DIR}/data" WORKING_DIRECTORY "${DIR}"
                RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the moved game did not run (exit ${code}): ${err}")
endif()

file(RENAME "${content}/Scenes/Main.scene.json" "${DIR}/Main.scene.json")
execute_process(COMMAND "${game}" --headless --frames 5 --data-dir "${DIR}/data" WORKING_DIRECTORY "${DIR}"
                RESULT_VARIABLE code ERROR_VARIABLE err)
if(code EQUAL 0 OR NOT err MATCHES "Could not start scene 'Main'")
  message(FATAL_ERROR "the moved game read content from somewhere else than its own folder (exit ${code}): ${err}")
endif()
file(REMOVE_RECURSE "${DIR}")
