# A deliberate change of a kind's tuning number (the slap needle's period, set by the level) makes
# its golden replay fail, naming where the run went another way and saying how to record it again.
file(REMOVE_RECURSE "${DIR}")
file(READ "${CONTENT}/MiniGames/Slap/SlapLevel.template.json" level)
string(REGEX REPLACE "\"type\": *\"DaErGuangManager\"" "\"type\": \"DaErGuangManager\", \"needlePeriod\": 2.5" retuned "${level}")
if(retuned STREQUAL level)
  message(FATAL_ERROR "the slap level has no fight to retune")
endif()
file(WRITE "${DIR}/MiniGames/Slap/SlapLevel.template.json" "${retuned}")
execute_process(COMMAND "${LOCKUP}" --replay "${REPLAY}" --replay-anyway --content "${DIR}"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 1)
  message(FATAL_ERROR "the retuned replay exited ${code}, expected 1:\n${out}\n${err}")
endif()
if(NOT out MATCHES "went another way after frame [0-9]+ .*checksum at frame [0-9]+.*other content.*record it again")
  message(FATAL_ERROR "the retuned replay did not say clearly where and what:\n${out}")
endif()
