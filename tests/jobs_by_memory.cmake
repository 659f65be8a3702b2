# The build scripts take no more parallel jobs than the memory available allows, nor than the cores.
# The cores this process may run on (nproc, as the script counts them: a run pinned to two cores
# of a larger machine has two).
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE nproc_code)
if(NOT nproc_code EQUAL 0)
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
endif()
function(jobs_with kb out)
  file(WRITE "${DIR}/meminfo" "MemTotal:       99999999 kB\nMemAvailable:   ${kb} kB\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=JOBS "MEMINFO=${DIR}/meminfo" "${SCRIPT}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE jobs OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "scripts/jobs failed (exit ${code})")
  endif()
  set(${out} ${jobs} PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY "${DIR}")
jobs_with(3300000 small)   # about 3 GB free
jobs_with(800000 tiny)     # under one job's worth
jobs_with(999999999 large) # more memory than any core count needs
if(cores GREATER 2 AND NOT small EQUAL 2)
  message(FATAL_ERROR "3 GB free gave ${small} jobs, expected 2")
endif()
if(NOT tiny EQUAL 1)
  message(FATAL_ERROR "under 1.5 GB free gave ${tiny} jobs, expected 1")
endif()
if(NOT large EQUAL cores)
  message(FATAL_ERROR "plenty of memory gave ${large} jobs, expected the ${cores} cores")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env JOBS=3 "${SCRIPT}" OUTPUT_VARIABLE given OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT given EQUAL 3)
  message(FATAL_ERROR "JOBS=3 gave ${given}")
endif()
file(REMOVE_RECURSE "${DIR}")
