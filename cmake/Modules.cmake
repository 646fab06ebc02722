# kp_module(NAME DEPS <targets...>)
# One static library per module folder, made of every .cpp in the folder
# and its sub-folders (main.cpp and modules.cpp excluded). Include paths are relative to the
# repository root: #include "foundation/db.h".
function(kp_module NAME)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/(main|modules)\\.cpp$")
  if(NOT srcs)
    # A module with headers only (or none yet).
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${NAME} INTERFACE ${M_DEPS} ${M_PRIVATE_DEPS})
    return()
  endif()
  add_library(${NAME} STATIC ${srcs})
  target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${NAME} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
endfunction()

option(KP_UNITY_TESTS "Compile each test program's files in batches (a faster clean build)" ON)
if(KP_UNITY_TESTS)
  # The system's python3 first: it starts at once.
  find_program(KP_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(KP_PYTHON3 python3)
  if(NOT KP_PYTHON3)
    message(STATUS "No python3 to check the batched test build's names: test files are compiled one by one")
    set(KP_UNITY_TESTS OFF)
  endif()
endif()

# kp_tests(NAME DEPS <targets...> [SLOW <gtest patterns...>] [SOFFICE <gtest patterns...>])
# One GoogleTest executable per test folder, every .cpp directly in it. A
# sub-folder with a CMakeLists.txt of its own is a test program of its own
# (one per area of a large module) and is added here. Tests matching a SLOW
# pattern (crash, fault-injection and outside-program checks, e.g.
# "BatchCrash.*") get the ctest label "slow", so `ctest -LE slow` runs the
# fast tier without them. Tests matching a SOFFICE pattern start LibreOffice:
# they are slow too, and hold the ctest lock "soffice" so that no two of them
# run at the same time (an office started beside another has aborted).
function(kp_tests NAME)
  cmake_parse_arguments(T "" "" "DEPS;SLOW;SOFFICE" ${ARGN})
  file(GLOB subdirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(d ${subdirs})
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${NAME} ${srcs})
  target_link_libraries(${NAME} PRIVATE ${T_DEPS} kp_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  if(KP_UNITY_TESTS)
    # The program's files compiled together in batches: the test macros and
    # the templates they expand are compiled once a batch, not once a file.
    # A name two of its files declare would clash (or quietly call the other
    # file's function), so the names are checked before every compile.
    set_target_properties(${NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC takes a batch's files for headers and warns of every TEST_F whose
    # fixture sits in a file's anonymous namespace; in a batch that is sound.
    target_compile_options(${NAME} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    set(files "$<TARGET_PROPERTY:${NAME},SOURCES>")
    add_custom_command(OUTPUT ${NAME}.unity_checked
                       COMMAND ${KP_PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/unity_check.py
                               ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.unity_checked ${PROJECT_SOURCE_DIR} "${files}"
                       DEPENDS ${PROJECT_SOURCE_DIR}/cmake/unity_check.py "${files}"
                       WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                       COMMENT "Checking the names of ${NAME}'s files for the batched build"
                       COMMAND_EXPAND_LISTS VERBATIM)
    add_custom_target(${NAME}_unity_check DEPENDS ${NAME}.unity_checked)
    add_dependencies(${NAME} ${NAME}_unity_check)
  endif()
  # One variable only: gtest_discover_tests splits a list here, so the shared
  # test data folder is found from the fixtures folder (tests/support).
  set(env "KP_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
  list(JOIN T_SLOW ":" slow)
  list(JOIN T_SOFFICE ":" soffice)
  if(T_SLOW OR T_SOFFICE)
    string(JOIN ":" not_fast ${T_SLOW} ${T_SOFFICE})
    gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${not_fast}" PROPERTIES ENVIRONMENT "${env}")
  else()
    gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${env}")
  endif()
  # LABELS and RESOURCE_LOCK before ENVIRONMENT: the environment's list ends the properties.
  if(T_SLOW AND T_SOFFICE)
    gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 TEST_FILTER "${slow}-${soffice}"
                         PROPERTIES LABELS slow ENVIRONMENT "${env}")
  elseif(T_SLOW)
    gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 TEST_FILTER "${slow}" PROPERTIES LABELS slow ENVIRONMENT "${env}")
  endif()
  if(T_SOFFICE)
    gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 TEST_FILTER "${soffice}"
                         PROPERTIES LABELS slow RESOURCE_LOCK soffice ENVIRONMENT "${env}")
  endif()
endfunction()
