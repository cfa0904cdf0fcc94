# Helpers through which every test is registered, so that one tree can hold the sanitized
# unit tests and another the end-to-end tests that load Chronolib into Free Pascal programs.
# THREADS marks a test of threaded code: a ThreadSanitizer tree (TEMPOGRAF_TSAN) builds and
# registers only those, with the label tsan.

# Registers a built test in a ThreadSanitizer tree: label, the environment its testees need, and
# the targets that tsan_tests builds.
function(tempograf_tsan_test name)
  cmake_parse_arguments(T "" "" "TARGETS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY TEMPOGRAF_TSAN_TARGETS ${T_TARGETS})
  set_tests_properties(${name} PROPERTIES LABELS tsan)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
    "TEMPOGRAF_TESTEE_PRELOAD=${TEMPOGRAF_TSAN_RUNTIME}"
    "TEMPOGRAF_TESTEE_TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan_outside_libraries.supp"
    "TEMPOGRAF_TESTEE_LIBS=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
endfunction()

find_package(GTest QUIET)

# tempograf_unit_test(NAME [THREADS] SOURCES a.cpp b.cpp LIBS lib1 lib2)
function(tempograf_unit_test name)
  if(NOT TEMPOGRAF_UNIT_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "THREADS" "" "SOURCES;LIBS" ${ARGN})
  if(TEMPOGRAF_TSAN AND NOT T_THREADS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${TEMPOGRAF_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TEMPOGRAF_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TEMPOGRAF_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(TEMPOGRAF_TSAN)
    tempograf_tsan_test(${name} TARGETS ${name})
  else()
    set_tests_properties(${name} PROPERTIES LABELS unit)
  endif()
endfunction()

# tempograf_e2e_test(NAME [THREADS] SOURCES ... LIBS ...) for a GoogleTest program, or
# tempograf_e2e_test(NAME [THREADS] COMMAND cmd args...) for a script. Registered only in a tree
# without AddressSanitizer (its testees are Free Pascal programs).
function(tempograf_e2e_test name)
  if(NOT TEMPOGRAF_E2E_TESTS OR TEMPOGRAF_SANITIZE)
    return()
  endif()
  cmake_parse_arguments(T "THREADS" "TIMEOUT" "SOURCES;LIBS;COMMAND;DEPENDS" ${ARGN})
  if(TEMPOGRAF_TSAN AND NOT T_THREADS)
    return()
  endif()
  if(T_SOURCES)
    add_executable(${name} ${T_SOURCES})
    target_compile_options(${name} PRIVATE ${TEMPOGRAF_WARNINGS})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
      TEMPOGRAF_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      TEMPOGRAF_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(T_DEPENDS)
      add_dependencies(${name} ${T_DEPENDS})
    endif()
    add_test(NAME ${name} COMMAND ${name})
  else()
    add_test(NAME ${name} COMMAND ${T_COMMAND})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS e2e
    ENVIRONMENT "TEMPOGRAF_BIN_DIR=${CMAKE_RUNTIME_OUTPUT_DIRECTORY};TEMPOGRAF_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(TEMPOGRAF_TSAN)
    set(targets ${T_DEPENDS})
    if(T_SOURCES)
      list(APPEND targets ${name})
    endif()
    tempograf_tsan_test(${name} TARGETS ${targets})
  endif()
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()

# tempograf_library(NAME DIR [ROOT dir] [DEPS ...]): a static library of every .cpp in DIR (not
# main.cpp), so that a folder's owner adds files without touching a list. Include paths are rooted
# one folder up ("viewer/result_model.h"), or at ROOT for a deeper folder ("shell/state/...").
function(tempograf_library name dir)
  cmake_parse_arguments(L "" "ROOT" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  get_filename_component(parent ${dir} DIRECTORY)
  if(L_ROOT)
    set(parent ${L_ROOT})
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_compile_options(${name} PRIVATE ${TEMPOGRAF_WARNINGS})
    target_include_directories(${name} PUBLIC ${parent})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${parent})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
macro(tempograf_add_subfolders)
  file(GLOB _subs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_s ${_subs})
    if(IS_DIRECTORY ${_s} AND EXISTS ${_s}/CMakeLists.txt)
      add_subdirectory(${_s})
    endif()
  endforeach()
endmacro()
