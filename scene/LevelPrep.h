#pragma once
// The preparation of raw levels, those whose scene description lacks the
// marker ".COMPILED.": visibility switching, validation, proxy instancing and
// the NPC maps, run by the level loader right after loading.
#include <cstdint>

#include "core/math/Point.h"

class eALBox;
class eNode;
class eScene;

// Where a vertical trace met a mesh: the mesh, the first corner of the
// triangle (bit 0x40000000 marks a mirrored one; -1 none) and the point.
struct eGroundHit {
  eNode* mesh = nullptr;
  int32_t triangle = -1;
  ePoint3 point;
};

// What the preparation needs of later subsystems. Each stays null until its
// subsystem installs it when it registers.
struct eLevelPrepHooks {
  // Script system: whether the actor has a compiled script.
  bool (*hasCompiledScript)(eNode* actor) = nullptr;
  // NPC navigation: rebuilds every NPC map of the scene over the level geometry.
  void (*regenerateNPCMaps)(eNode* scene) = nullptr;
  // Collision: a vertical trace from "from" to "to" over the colliders that
  // overlap the query box, finding drawn ground whether or not it collides
  // and skipping hidden meshes. Hits below referenceHeight count as ground,
  // above it as ceiling.
  void (*traceVertical)(eALBox* queryBox, const ePoint3& from, const ePoint3& to, float referenceHeight,
                        eGroundHit& ground, eGroundHit& ceiling) = nullptr;
};

extern eLevelPrepHooks theLevelPrepHooks;

// The level loader's switches "-novs" and "-norem".
struct eLevelPrepOptions {
  bool noVS = false;   // no visibility switching
  bool noRem = false;  // no NPC map regeneration
};

bool isCompiledLevel(const eScene* scene);
// The raw-level steps in their order; nothing for a compiled level.
void prepareLevel(eScene* scene, const eLevelPrepOptions& options);
