# lockup_module(NAME SOURCES ... DEPS ...): a static engine or game library with the project's flags.
function(lockup_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC lockup_options ${M_PUBLIC_DEPS} PRIVATE ${M_DEPS})
  # LOCKUP_FOR_SIZE (set by the folder): code that does not run every frame is optimised for size.
  if(LOCKUP_FOR_SIZE)
    target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Os>)
  endif()
endfunction()

# lockup_tests(NAME SOURCES ... DEPS ...): a GoogleTest binary registered with CTest.
function(lockup_tests name)
  if(NOT LOCKUP_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE lockup_options ${T_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE LOCKUP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}." PROPERTIES ENVIRONMENT "LOCKUP_CONTENT=${LOCKUP_CONTENT_DIR}")
endfunction()
