# Adds every immediate subfolder of the current source folder that has a CMakeLists.txt.
function(road_add_children)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# road_add_test(<name> SOURCES <files...> LIBS <targets...> [PLATFORM <qpa>])
# One GoogleTest executable; its tests run through CTest under the offscreen Qt platform (or the
# platform string given, e.g. the offscreen platform with a screen of a set size).
function(road_add_test name)
  cmake_parse_arguments(T "" "PLATFORM" "SOURCES;LIBS" ${ARGN})
  if(NOT T_PLATFORM)
    set(T_PLATFORM offscreen)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE road_test_main ${T_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ROAD_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ROAD_PROGRAM_DIR="${ROAD_PROGRAM_DIR}"
    ROAD_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${T_PLATFORM}" TIMEOUT 300)
endfunction()

# road_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(road_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE
    ROAD_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ROAD_PROGRAM_DIR="${ROAD_PROGRAM_DIR}")
endfunction()
