# One screen drawn at 720x1280 in a window under Xvfb, compared with its stored picture
# (tests/screenshots/NAME.png) within 1 of 255 a channel. On a failure the new picture and a
# picture of the differences are kept beside the stored one (NAME.new.png, NAME.diff.png).
# scripts/remake-screenshots stores new pictures when a change is intended.
#   -DLOCKUP=… -DCOMPARE=… -DNAME=main -DSHOW=main -DAT=2 -DDIR=… -DSTORED=tests/screenshots
find_program(XVFB_RUN xvfb-run)
if(NOT XVFB_RUN)
  message(FATAL_ERROR "xvfb-run is missing (scripts/install-deps installs it)")
endif()
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
set(stored "${STORED}/${NAME}.png")
set(fresh "${STORED}/${NAME}.new.png")
set(diff "${STORED}/${NAME}.diff.png")
file(REMOVE "${fresh}" "${diff}")
set(ENV{LOCKUP_AUDIO} off)
execute_process(COMMAND "${XVFB_RUN}" -a -s "-screen 0 800x1400x24" "${LOCKUP}" --show ${SHOW} --screenshot "${fresh}"
                        --at ${AT} --size 720x1280 --seed 1 --data-dir "${DIR}/data"
                RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT EXISTS "${fresh}")
  message(FATAL_ERROR "no screenshot of ${NAME} (exit ${code}): ${err}")
endif()
execute_process(COMMAND "${COMPARE}" "${stored}" "${fresh}" "${diff}" RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${NAME}: the picture changed; the new one is ${fresh}, its differences ${diff} "
                      "(scripts/remake-screenshots stores new pictures when the change is meant)")
endif()
file(REMOVE "${fresh}" "${diff}")
file(REMOVE_RECURSE "${DIR}")
