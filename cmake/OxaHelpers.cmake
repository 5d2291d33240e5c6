# Helpers shared by every module and test folder.

# oxa_add_module(<target> SOURCES ... [LIBS ...])
# A framework module: a shared library that exports exactly oxaGetObjectFactory and
# oxaCanUnloadModule; every other symbol is hidden so that each module keeps its own
# copy of the runtime (its live-object counter among them).
function(oxa_add_module target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/module.map
    -Wl,--exclude-libs,ALL
    -Wl,--no-undefined)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/module.map)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
endfunction()

# oxa_add_gtest(<target> SOURCES ... [LIBS ...])
# A GoogleTest program registered with CTest, one test per case.
function(oxa_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  # Discovered tests lose list-valued properties on their way through the generated
  # script, so labels go on the folder, which CTest applies to every test in it.
  if(ARG_LABELS)
    set_property(DIRECTORY APPEND PROPERTY LABELS ${ARG_LABELS})
  endif()
endfunction()

# oxa_add_area_library(<target> [DIR dir] [LIBS ...])
# A static library (position independent) of every .cpp file in one folder, found by
# glob so that adding a file needs no edit here. Areas are linked into the modules.
function(oxa_add_area_library target)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# oxa_add_test_folder([LIBS ...] [LABELS ...])
# One GoogleTest program per *_test.cpp file of the current folder, each linked with LIBS.
# The label "threads" puts a folder's tests into the ThreadSanitizer run.
function(oxa_add_test_folder)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(test ${tests})
    get_filename_component(name ${test} NAME_WE)
    oxa_add_gtest(${name} SOURCES ${test} LIBS ${ARG_LIBS} LABELS ${ARG_LABELS})
  endforeach()
endfunction()
