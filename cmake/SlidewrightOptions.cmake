# Common compile settings and helpers for every Slidewright target.

add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false positives for std::vector/std::string under -O2/-O3
  # (for example `"text" + std::string&&` as an overlapping memcpy, or a
  # vector grown from an initializer list as an out-of-bounds copy). The
  # sanitizer tree checks real bounds at run time.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-stringop-overflow>
                      $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>
                      $<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds>)
endif()

if(SW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(SW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SW_FUZZ needs clang (libFuzzer)")
  endif()
  # Libraries get coverage instrumentation; fuzz executables add the driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Adds each listed folder (each must hold a CMakeLists.txt).
function(sw_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${dir}/CMakeLists.txt is missing: the checkout is incomplete")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# Adds every direct child folder of PARENT that has a CMakeLists.txt, in
# name order (tests/, bench/ and fuzz/ hold one folder per subsystem).
function(sw_add_child_subdirectories parent)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${parent}
       ${CMAKE_CURRENT_SOURCE_DIR}/${parent}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(dir ${child} DIRECTORY)
    add_subdirectory(${parent}/${dir})
  endforeach()
endfunction()

# The Unix socket of this build tree's player pool (one Chromium shared by
# the tests that play movies; tests/player/harness_pool.mjs). Socket paths
# are short, so it lives in /tmp under a name unique to the tree.
string(MD5 sw_tree_hash "${PROJECT_BINARY_DIR}")
string(SUBSTRING "${sw_tree_hash}" 0 12 sw_tree_hash)
set(SW_PLAYER_POOL_SOCKET "/tmp/sw-player-${sw_tree_hash}.sock")

# sw_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [SERIAL regex]): one
# GoogleTest executable whose cases are registered with ctest. Tests see SW_SOURCE_DIR (the checkout) and
# SW_SHARED_DIR (the shared corpus beside it) as compile definitions.
function(sw_add_test)
  cmake_parse_arguments(T "" "NAME;SERIAL" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    SW_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SW_BINARY_DIR="${PROJECT_BINARY_DIR}"
    SW_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}")
  # The discovery passes its properties on as a flat list, which keeps only
  # the first label; a file read after the discovered tests gives them all.
  # Tests that play movies also use the build's player pool (tests/player).
  set(props "")
  list(LENGTH T_LABELS label_count)
  if(label_count GREATER 1)
    string(APPEND props " LABELS \"${T_LABELS}\"")
  endif()
  if("player" IN_LIST T_LABELS)
    string(APPEND props " FIXTURES_REQUIRED player_pool ENVIRONMENT \"SW_PLAYER_POOL=${SW_PLAYER_POOL_SOCKET}\"")
  endif()
  # SERIAL: a regular expression of the test cases that run alone (the ones
  # that listen to the player in real time and need the machine to themselves).
  set(serial "")
  if(T_SERIAL)
    string(APPEND serial
      "  foreach(t IN LISTS ${T_NAME}_TESTS)\n"
      "    if(t MATCHES \"${T_SERIAL}\")\n"
      "      set_tests_properties(\${t} PROPERTIES RUN_SERIAL TRUE)\n"
      "    endif()\n"
      "  endforeach()\n")
  endif()
  if(props OR serial)
    set(set_props "")
    if(props)
      set(set_props "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES${props})\n")
    endif()
    set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake)
    file(WRITE ${props_file}
      "if(DEFINED ${T_NAME}_TESTS)\n"
      "${set_props}"
      "${serial}"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props_file})
  endif()
endfunction()

# sw_add_fuzzer(NAME name SOURCES ... LIBS ...): one libFuzzer executable.
function(sw_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY SW_FUZZERS ${F_NAME})
endfunction()
