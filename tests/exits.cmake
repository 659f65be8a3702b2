# Wrong arguments and content that names nothing: the same error code headless and in a window,
# a message that says what is wrong, and no run figures after an error.
find_program(XVFB_RUN xvfb-run)
if(NOT XVFB_RUN)
  message(FATAL_ERROR "xvfb-run is missing (scripts/install-deps installs it)")
endif()
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
set(window "${XVFB_RUN}" -a -s "-screen 0 640x480x24")

# Runs the command (the arguments after `text`) with a data folder of its own.
function(expect name expected text)
  execute_process(COMMAND ${ARGN} --data-dir "${DIR}/data-${name}" RESULT_VARIABLE code OUTPUT_VARIABLE out
                  ERROR_VARIABLE err TIMEOUT 60)
  if(NOT code STREQUAL expected)
    message(SEND_ERROR "${name}: exit ${code}, expected ${expected}: ${err}")
  endif()
  string(FIND "${out}${err}" "${text}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${name}: the run did not say \"${text}\": ${err}")
  endif()
  string(FIND "${out}${err}" "Headless run:" figures)
  if(NOT figures EQUAL -1)
    message(SEND_ERROR "${name}: an error exit printed the run's figures: ${err}")
  endif()
endfunction()

expect(autoplay_2x 2 "--autoplay 2x: is not a number of levels above 0" "${LOCKUP}" --autoplay 2x)
expect(autoplay_0 2 "--autoplay 0: is not a number of levels above 0" "${LOCKUP}" --autoplay 0)
expect(content_missing 2 "--content ${DIR}/nowhere: no such folder" "${LOCKUP}" --headless --content "${DIR}/nowhere")
expect(show_nope_headless 2 "--show nope: is no screen" "${LOCKUP}" --headless --show nope)
expect(show_nope_window 2 "--show nope: is no screen" ${window} "${LOCKUP}" --show nope)
expect(level_missing_headless 2 "there is no level asset Levels/Level_9_9" "${LOCKUP}" --headless --level 9_9 --frames 10)
expect(level_missing_window 2 "there is no level asset Levels/Level_9_9"
       ${window} "${LOCKUP}" --level 9_9 --screenshot "${DIR}/x.png" --at 1)
