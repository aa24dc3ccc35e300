# ombrix_add_test(<name> LABEL <unit|integration|e2e> SOURCES ... LIBS ... [TIMEOUT s] [SHARDS n])
# One CTest test per executable: under Wine every process start costs, so the
# executable runs all of its cases in one go. SHARDS splits a long one into n
# CTest tests <name>_1 ... <name>_n, each running every n-th case (GoogleTest
# sharding), so that each stays well inside its time-out on a slow machine.
function(ombrix_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT;SHARDS" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  if(NOT T_SHARDS)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT})
    return()
  endif()
  foreach(i RANGE 1 ${T_SHARDS})
    math(EXPR index "${i} - 1")
    add_test(NAME ${name}_${i} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name}_${i} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# Adds every existing tests/<dir>/CMakeLists.txt.
function(ombrix_add_test_dirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# ombrix_add_layer(<name> [LIBS ...] [EXCLUDE file...])
# A static library of every .cpp in the current folder. Backends are chosen by
# suffix: *_win32.cpp on Windows; *_posix.cpp, *_linux.cpp, *_sdl.cpp elsewhere.
function(ombrix_add_layer name)
  cmake_parse_arguments(L "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    list(FILTER srcs EXCLUDE REGEX "_(posix|linux|sdl)(_[a-z0-9]+)?\\.cpp$")
  else()
    list(FILTER srcs EXCLUDE REGEX "_win32(_[a-z0-9]+)?\\.cpp$")
  endif()
  foreach(x ${L_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()

# ombrix_glob_tests(<prefix> LIBS ...): <prefix>_unit_tests from *_test.cpp and
# <prefix>_integration_tests from *_itest.cpp in the current folder.
function(ombrix_glob_tests prefix)
  cmake_parse_arguments(G "" "" "LIBS;ITEST_LIBS" ${ARGN})
  file(GLOB unit CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB integ CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_itest.cpp)
  # Backend tests by the same suffixes as the sources: foo_win32_test.cpp,
  # foo_posix_itest.cpp.
  if(WIN32)
    set(other "_(posix|linux|sdl)(_[a-z0-9]+)?_i?test\\.cpp$")
  else()
    set(other "_win32(_[a-z0-9]+)?_i?test\\.cpp$")
  endif()
  list(FILTER unit EXCLUDE REGEX "${other}")
  list(FILTER integ EXCLUDE REGEX "${other}")
  if(unit)
    ombrix_add_test(${prefix}_unit_tests LABEL unit SOURCES ${unit} LIBS ${G_LIBS})
  endif()
  if(integ)
    ombrix_add_test(${prefix}_integration_tests LABEL integration SOURCES ${integ} LIBS ${G_LIBS} ${G_ITEST_LIBS})
  endif()
endfunction()
