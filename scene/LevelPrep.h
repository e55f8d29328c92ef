#pragma once
// What the level loader runs around a level load: for raw levels, those whose
// scene description lacks the marker ".COMPILED.", visibility switching,
// validation, proxy instancing and the NPC maps; for every level the set-up
// before play and the level repairs.
//
// The order, after the archive and its proxies are loaded and after the loader
// ran the combiners and createWSGroups: prepareRawLevel (for a raw level:
// createVS unless noVS, the ".compile." banner, validateEverything,
// convertProxiesToMX, the NPC maps unless noRem); later, at their places in the
// loader's order, beginLevel (setupNoCollisionFlags, beginScene) and
// scaleLevelTextures ("-lqt" shrinking); at the end finishLevelLoad.
// isCompiledLevel, eLevelPrepOptions (the loader's "-novs", "-norem", "-ms" and
// the command line's "-lqt"), theLevelPrepHooks; LevelFixups.cpp:
// finishLevelLoad (levelLoadedHook under "-ms", fixArmNode for "15_wyspa",
// checkTexTransforms).
#include <cstdint>

#include "core/lang/String.h"
#include "core/math/Point.h"

class eALBox;
class eNode;
class eRefCounter;
class eScene;
class eTexture;
template <class T>
class eCtrl;
struct eSRP;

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

  // Animation: the key count of the rotation track of a combined position,
  // rotation and scale controller, -1 for any other controller; and the
  // removal of one of those keys.
  int32_t (*combinedRotationKeyCount)(eCtrl<eSRP>* ctrl) = nullptr;
  void (*removeCombinedRotationKey)(eCtrl<eSRP>* ctrl, int32_t key) = nullptr;
  // Rendering: the texture's texture transform (null when it has none);
  // whether its U-offset track has a key other than 0; the mirroring of
  // that track (value and both tangents of every key negated).
  eRefCounter* (*texTransformOf)(eTexture* texture) = nullptr;
  bool (*hasMovingUOffset)(eRefCounter* texTransform) = nullptr;
  void (*mirrorUOffset)(eRefCounter* texTransform) = nullptr;
  // Rendering: the U (axis 0) or V (axis 1) scale controller of a texture
  // transform, null when it does not scale; and the release of both.
  eCtrl<float>* (*texScaleCtrl)(eRefCounter* texTransform, int32_t axis) = nullptr;
  void (*dropTexScaleCtrls)(eRefCounter* texTransform) = nullptr;
};

extern eLevelPrepHooks theLevelPrepHooks;

// The level loader's switches "-novs", "-norem" and "-ms", and the
// command line's "-lqt".
struct eLevelPrepOptions {
  bool noVS = false;                // no visibility switching
  bool noRem = false;               // no NPC map regeneration
  bool loadedHook = false;          // call levelLoadedHook at the end of the load
  bool lowQualityTextures = false;  // bitmaps shrunk to at most 128 x 128
};

bool isCompiledLevel(const eScene* scene);
// After the level archive is loaded, its combiners run (runCombiners) and
// its world-space groups are made (createWSGroups): the raw-level steps
// (none for a compiled level).
void prepareRawLevel(eScene* scene, const eLevelPrepOptions& options);
// Later in the load, for every level, at their places in the loader's order:
// the proxies' collision flags and the begin walk; then, after the hero's
// move and the shadows, "-lqt"'s texture scaling.
void beginLevel(eScene* scene);
void scaleLevelTextures(eScene* scene, const eLevelPrepOptions& options);

// The end of every level load, on the current scene: levelLoadedHook under
// "-ms", then the level repairs.
void finishLevelLoad(eScene* scene, const eString& levelName, const eLevelPrepOptions& options);
// A place for work on the finished level; it has none.
void levelLoadedHook(eNode* scene);
// "15_wyspa": the arm "ramie01" loses the third of exactly three rotation keys.
void fixArmNode();
// Texture transforms whose U offset moves, first met with one of four
// bitmaps, run mirrored. The level name is not used.
void checkTexTransforms(const eString& levelName);
