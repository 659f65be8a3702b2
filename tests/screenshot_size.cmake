# A screenshot is drawn off-screen at the asked size, even when the display is much smaller.
find_program(XVFB_RUN xvfb-run)
if(NOT XVFB_RUN)
  message(FATAL_ERROR "xvfb-run is missing (scripts/install-deps installs it)")
endif()
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
set(png "${DIR}/shot.png")
execute_process(COMMAND "${XVFB_RUN}" -a -s "-screen 0 640x480x24" "${LOCKUP}" --screenshot "${png}" --at 0.2
                        --size 1080x2340 --data-dir "${DIR}/data"
                RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT EXISTS "${png}")
  message(FATAL_ERROR "no screenshot (exit ${code}): ${err}")
endif()
# The PNG header: width and height are the big-endian words at bytes 16 and 20.
file(READ "${png}" header OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING "${header}" 0 8 w)
string(SUBSTRING "${header}" 8 8 h)
math(EXPR w "0x${w}")
math(EXPR h "0x${h}")
if(NOT w EQUAL 1080 OR NOT h EQUAL 2340)
  message(FATAL_ERROR "the screenshot is ${w}x${h}, not the asked 1080x2340")
endif()
# Something was drawn: a blank picture compresses to almost nothing.
file(SIZE "${png}" bytes)
if(bytes LESS 20000)
  message(FATAL_ERROR "the screenshot is nearly empty (${bytes} bytes)")
endif()
file(REMOVE_RECURSE "${DIR}")
