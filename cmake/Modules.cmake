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

# kp_tests(NAME DEPS <targets...> [SLOW <gtest patterns...>])
# One GoogleTest executable per test folder, every .cpp directly in it. A
# sub-folder with a CMakeLists.txt of its own is a test program of its own
# (one per area of a large module) and is added here. Tests matching a SLOW
# pattern (crash, fault-injection and outside-program checks, e.g.
# "BatchCrash.*") get the ctest label "slow", so `ctest -LE slow` runs the
# fast tier without them.
function(kp_tests NAME)
  cmake_parse_arguments(T "" "" "DEPS;SLOW" ${ARGN})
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
  # One variable only: gtest_discover_tests splits a list here, so the shared
  # test data folder is found from the fixtures folder (tests/support).
  set(env "KP_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
  if(T_SLOW)
    list(JOIN T_SLOW ":" slow)
    gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${slow}" PROPERTIES ENVIRONMENT "${env}")
    # LABELS before ENVIRONMENT: the environment's list ends the properties.
    gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 TEST_FILTER "${slow}" PROPERTIES LABELS slow ENVIRONMENT "${env}")
  else()
    gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()
