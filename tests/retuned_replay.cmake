# A deliberate change of a kind's tuning number (the slap needle's period) makes its golden replay
# fail, naming where the run went another way and saying how to record it again.
file(REMOVE_RECURSE "${DIR}")
file(READ "${CONTENT}/MiniGames/Slap/UIDaErGuang.template.json" screen)
string(REGEX REPLACE "\"type\": *\"LeftRightPointer\"" "\"type\": \"LeftRightPointer\", \"period\": 2.5" retuned "${screen}")
if(retuned STREQUAL screen)
  message(FATAL_ERROR "the slap screen has no needle to retune")
endif()
file(WRITE "${DIR}/MiniGames/Slap/UIDaErGuang.template.json" "${retuned}")
execute_process(COMMAND "${LOCKUP}" --replay "${REPLAY}" --replay-anyway --content "${DIR}"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 1)
  message(FATAL_ERROR "the retuned replay exited ${code}, expected 1:\n${out}\n${err}")
endif()
if(NOT out MATCHES "went another way after frame [0-9]+ .*checksum at frame [0-9]+.*other content.*record it again")
  message(FATAL_ERROR "the retuned replay did not say clearly where and what:\n${out}")
endif()
