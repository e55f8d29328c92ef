# Fails when a source of a lower folder includes a header of a higher one,
# bottom to top: platform core scene anim render jix collision app audio hud
# zib2 game particle. A lower folder reaches a higher one through a hook the
# higher one installs; the includes listed below are the ones that stay.
# Run: cmake -DROOT=<source folder> -P include_layers.cmake
cmake_minimum_required(VERSION 3.25)
set(layers platform core scene anim render jix collision app audio hud zib2 game particle)

# FROM>TO, FROM a folder or a file: the scene graph holds its nodes' boxes,
# drawing state and controllers by design; the rest are the gadget and draw
# classes that still live below the script system or the drawing (the
# look-at gadgets, the shadow casters, the scene dump, the morpher's and the
# spline's drawing), the collision gadgets' hero, and the program's level
# logs, which print the state of their levels' actor classes.
set(allowed
  scene>anim scene>render scene>collision
  scene/Scene.h>jix scene/TraverseAction2.h>jix scene/proxies.cpp>jix scene/zib2vs.cpp>jix
  anim/LookAtCtrl.h>jix anim/LookAtCtrl.cpp>jix
  anim/MorpherMod.cpp>render anim/SplineDraw.cpp>render
  render/SceneDump.cpp>jix render/ShadowCaster.h>jix render/ShadowCaster.cpp>jix render/ShadowHierarchy.cpp>jix
  collision/CollisionGadget.cpp>app
  zib2/ArenaLog.cpp>game zib2/ForestLog.cpp>game zib2/LakeLog.cpp>game zib2/SnowLog.cpp>game
  zib2/ForestLog.cpp>particle zib2/LakeLog.cpp>particle zib2/SnowLog.cpp>particle)

set(found "")
list(LENGTH layers count)
math(EXPR last "${count} - 1")
foreach(rank RANGE ${last})
  list(GET layers ${rank} layer)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.inl)
  foreach(source ${sources})
    file(STRINGS ${ROOT}/${source} includes REGEX "^#include \"[a-z0-9]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([a-z0-9]+)/.*" "\\1" to "${line}")
      list(FIND layers ${to} toRank)
      if(toRank GREATER rank AND NOT "${layer}>${to}" IN_LIST allowed AND NOT "${source}>${to}" IN_LIST allowed)
        string(APPEND found "${source}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes of a higher folder:\n${found}")
endif()
