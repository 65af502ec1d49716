# tolvaran_library(NAME DEPS...): a static library of every .cpp under the folder NAME.
function(tolvaran_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder whose code has not landed yet still makes a (empty) library.
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
  target_compile_definitions(${name} PUBLIC TOLVARAN_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content"
                                            TOLVARAN_BUILD_DIR="${PROJECT_BINARY_DIR}")
  if(TOLVARAN_RELEASE)
    target_compile_definitions(${name} PUBLIC TOLVARAN_RELEASE=1)
  endif()
endfunction()

# tolvaran_generated_content(TARGET...): content the build generates (sounds, the HUD atlas, ...). The game and
# every test program depend on it, so building only the tests still gives them the files they read.
function(tolvaran_generated_content)
  set_property(GLOBAL APPEND PROPERTY TOLVARAN_GENERATED_CONTENT ${ARGN})
endfunction()

function(tolvaran_depend_on_generated_content target)
  get_property(content GLOBAL PROPERTY TOLVARAN_GENERATED_CONTENT)
  if(content)
    add_dependencies(${target} ${content})
  endif()
endfunction()

# tolvaran_tests(NAME LIBS...): tests/NAME/*_test.cpp become NAME_tests (label unit);
# *_window_test.cpp become NAME_window_tests (label window, they open a GL context).
function(tolvaran_tests name)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  set(unit "")
  set(window "")
  foreach(f ${all})
    if(f MATCHES "_window_test\\.cpp$")
      list(APPEND window ${f})
    else()
      list(APPEND unit ${f})
    endif()
  endforeach()
  if(unit)
    add_executable(${name}_tests ${unit})
    target_link_libraries(${name}_tests PRIVATE tolvaran_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    tolvaran_whole_archive(${name}_tests ${ARGN})
    tolvaran_depend_on_generated_content(${name}_tests)
    gtest_discover_tests(${name}_tests PROPERTIES LABELS unit TIMEOUT 120 DISCOVERY_TIMEOUT 60)
  endif()
  if(window)
    add_executable(${name}_window_tests ${window})
    target_link_libraries(${name}_window_tests PRIVATE tolvaran_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    tolvaran_whole_archive(${name}_window_tests ${ARGN})
    tolvaran_depend_on_generated_content(${name}_window_tests)
    gtest_discover_tests(${name}_window_tests PROPERTIES LABELS window TIMEOUT 120 DISCOVERY_TIMEOUT 60
                         RUN_SERIAL TRUE)
  endif()
endfunction()

# Links every object of the given static libraries into an executable, so self-registering types are kept.
function(tolvaran_whole_archive target)
  set(items "")
  foreach(lib ${ARGN})
    list(APPEND items "$<TARGET_FILE:${lib}>")
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${items} "LINKER:--no-whole-archive")
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()
