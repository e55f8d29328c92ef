# engine_unity(TARGET SOURCES...): the target's sources compile in batches,
# one translation unit each. Under the sanitizers most of a source's compile
# is the headers it includes (the standard library's and the engine's, their
# inline functions and templates made and instrumented again in every
# source); a batch makes them once, which cuts the compiler's work to about a
# third. Names local to a source (anonymous namespaces, statics, macros)
# must therefore be unique within its folder. Two kinds of source compile
# alone: one that includes the X headers (their macros None, Bool, Status
# would reach the sources after it), and one that starts the engine (names
# the registration each binary generates for itself, or calls the core's
# start-up): in an object of its own it is linked only into the binaries
# that start the engine, not into tools that use its library's other parts.
#
# A test binary's sources make one batch: most of a test source's compile is
# the assertions' templates and the engine's inline functions, made again in
# every batch that uses them (a folder's tests in one batch compile in three
# quarters of the time of batches of 16).
function(engine_unity target)
  get_target_property(type ${target} TYPE)
  set(batch 16)
  if(type STREQUAL "EXECUTABLE")
    set(batch 0)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  foreach(src ${ARGN})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    file(STRINGS ${src} alone REGEX "^#include <(X11/|GL/glx)|registerLinkedClasses\\(\\);|coreStartup\\(\\);")
    if(alone)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# engine_library(NAME DIR DEPS...): one static library per subsystem folder,
# its sources found by glob so that adding a file needs no list edit.
function(engine_library name)
  cmake_parse_arguments(E "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs})
  engine_unity(${name} ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${E_DEPS})
endfunction()

# Every engine library with registered classes, in subsystem order, as
# library:registration function. This is the one list of the registration
# order: the test binaries, classcov, ardump and the fuzz targets all take it
# from here, so a new library joins by adding its line here (and nowhere else).
# The script system's inline classes take an early step: they share their id
# with an animation class, and a lookup of that id must find Property.
set(ENGINE_REGISTRATION
  core:registerCoreClasses
  scene:registerSceneClasses
  jix:registerScriptInlineClasses
  anim:registerAnimClasses
  render:registerRenderClasses
  app:registerAppClasses
  jix:registerJixClasses
  collision:registerCollisionClasses
  audio:registerAudioClasses
  hud:registerHudClasses
  zib2menu:registerMenuClasses
  zib2game:registerZib2Classes
  hero:registerHeroClasses
  camera:registerCameraClasses
  gadgets:registerGadgetClasses
  npc:registerNpcClasses
  particle:registerParticleClasses
  levelactors:registerLevelActorClasses)
set(ENGINE_CLASS_LIBRARIES "")
foreach(entry ${ENGINE_REGISTRATION})
  string(REPLACE ":" ";" pair ${entry})
  list(GET pair 0 lib)
  list(APPEND ENGINE_CLASS_LIBRARIES ${lib})
endforeach()
list(REMOVE_DUPLICATES ENGINE_CLASS_LIBRARIES)

# engine_registration(FILE LIBS...): writes a source defining
# registerLinkedClasses(), which calls the registration of each named library
# in subsystem order, whatever order they are named in. ALL names every library.
function(engine_registration file)
  set(wanted ${ARGN})
  if("ALL" IN_LIST wanted)
    set(wanted ${ENGINE_CLASS_LIBRARIES})
  endif()
  foreach(lib ${wanted})
    if(NOT lib IN_LIST ENGINE_CLASS_LIBRARIES)
      message(FATAL_ERROR "engine_registration: ${lib} is not in ENGINE_REGISTRATION")
    endif()
  endforeach()
  set(decls "")
  set(calls "")
  foreach(entry ${ENGINE_REGISTRATION})
    string(REPLACE ":" ";" pair ${entry})
    list(GET pair 0 lib)
    list(GET pair 1 f)
    if(lib IN_LIST wanted)
      string(APPEND decls "void ${f}();\n")
      string(APPEND calls "  ${f}();\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT
    "// Generated: class registration in subsystem order.\n${decls}\nvoid registerLinkedClasses() {\n${calls}}\n")
endfunction()

# engine_tests(NAME DEPS... REGISTER libs... [OWN_DISPLAY]
# [SHARDS n] [PROPERTIES ...]): one GoogleTest binary per tests/<folder>.
# REGISTER names the libraries whose classes it registers (see
# engine_registration); OWN_DISPLAY runs it on an X server of its own (tests
# that read their windows back, move the focus or press keys); SHARDS is the
# number of CTest entries a whole run splits it into (3 by default; see
# cmake/test_entries.cmake); PROPERTIES are extra CTest properties of every
# entry. A binary whose longest shard takes a minute or more gives its
# seconds (on the eight-core run) as COST: a run without times of its own
# (a fresh build) then starts its shards before the short ones, after the
# program runs, so that a parallel run never ends on one of them alone.
#
# Every source sees tests/support/death_style.h first, which picks each death
# statement's child: a plain fork where that is safe, a fresh start otherwise.
function(engine_tests name)
  cmake_parse_arguments(E "OWN_DISPLAY" "SHARDS" "DEPS;REGISTER;PROPERTIES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(reg ${CMAKE_CURRENT_BINARY_DIR}/${name}_registration.cpp)
  engine_registration(${reg} ${E_REGISTER})
  add_executable(${name} ${srcs} ${reg})
  target_link_libraries(${name} PRIVATE ${E_DEPS} testsupport GTest::gtest GTest::gmock)
  if("ALL" IN_LIST E_REGISTER)
    target_link_libraries(${name} PRIVATE ${ENGINE_CLASS_LIBRARIES})
  endif()
  engine_unity(${name} ${srcs})
  set_property(GLOBAL APPEND PROPERTY E_TEST_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/death_style.h)

  # SDL's audio plays into its dummy driver, the same on every machine (on one
  # without a sound card the ALSA driver fills the output with its errors).
  # Tests that need another driver set it themselves.
  set(environment "LC_ALL=C.UTF-8;SDL_AUDIODRIVER=dummy")
  # Mesa's shader disk cache keeps a thread ("disk$0") in every process that
  # made a GL context; without it such a binary stays single-threaded.
  list(APPEND environment "MESA_SHADER_CACHE_DISABLE=true")
  if(NOT E_SHARDS)
    set(E_SHARDS 3)
  endif()
  set(launcher "")
  if(E_OWN_DISPLAY)
    set(launcher ${PROJECT_SOURCE_DIR}/tests/support/own_display.sh)
  endif()
  set(entries ${CMAKE_CURRENT_BINARY_DIR}/${name}_entries.cmake)
  file(GENERATE OUTPUT ${entries} CONTENT
"set(E_NAME ${name})
set(E_BINARY $<TARGET_FILE:${name}>)
set(E_LAUNCHER ${launcher})
set(E_SHARDS ${E_SHARDS})
set(E_ENVIRONMENT \"${environment}\")
set(E_PROPERTIES ${E_PROPERTIES})
include(${PROJECT_SOURCE_DIR}/cmake/test_entries.cmake)
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${entries})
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
