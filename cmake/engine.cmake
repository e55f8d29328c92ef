# engine_library(NAME DIR DEPS...): one static library per subsystem folder,
# its sources found by glob so that adding a file needs no list edit.
function(engine_library name)
  cmake_parse_arguments(E "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${E_DEPS})
endfunction()

# engine_registration(FILE FUNCS...): writes a source defining
# registerLinkedClasses(), which calls each subsystem's registration in the order given.
function(engine_registration file)
  set(decls "")
  set(calls "")
  foreach(f ${ARGN})
    string(APPEND decls "void ${f}();\n")
    string(APPEND calls "  ${f}();\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT
    "// Generated: class registration in subsystem order.\n${decls}\nvoid registerLinkedClasses() {\n${calls}}\n")
endfunction()

# engine_tests(NAME DEPS... REGISTER funcs...): one GoogleTest binary per
# tests/<folder>, each test case registered with CTest.
function(engine_tests name)
  cmake_parse_arguments(E "" "" "DEPS;REGISTER" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(reg ${CMAKE_CURRENT_BINARY_DIR}/${name}_registration.cpp)
  engine_registration(${reg} ${E_REGISTER})
  add_executable(${name} ${srcs} ${reg})
  target_link_libraries(${name} PRIVATE ${E_DEPS} testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8")
endfunction()

# engine_use_wx(TARGET COMPONENTS...): wxWidgets for this target's own sources
# only; what links it gets the libraries, never the flags.
function(engine_use_wx target)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS ${ARGN})
  target_include_directories(${target} SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE ${wxWidgets_DEFINITIONS})
  target_compile_options(${target} PRIVATE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(${target} PRIVATE ${wxWidgets_LIBRARIES})
endfunction()
