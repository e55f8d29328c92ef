/*
 * Defines the level preparation hook table and the raw-level compile, begin and texture-shrinking
 * steps that the loader calls.
 */
#include "scene/LevelPrep.h"

#include <iostream>

#include "scene/BitmapTools.h"
#include "scene/Combiners.h"
#include "scene/ProxyInstancing.h"
#include "scene/Scene.h"
#include "scene/ValidateEverything.h"
#include "scene/WSGroup.h"
#include "scene/prepare.h"
#include "scene/proxies.h"
#include "scene/zib2vs.h"

eLevelPrepHooks theLevelPrepHooks;

// A level counts as compiled when its description contains the marker anywhere.
bool isCompiledLevel(const eScene* scene) { return scene->_description.find(".COMPILED.") >= 0; }

void prepareRawLevel(eScene* scene, const eLevelPrepOptions& options) {
  if (isCompiledLevel(scene)) return;
  if (!options.noVS) createVS(scene);
  static const char kBanner[] = "  -----------------------------.compile.-------------------------------";
  // The banner goes to both standard output and the log stream.
  std::cout << kBanner << std::endl;
  std::clog << kBanner << std::endl;
  validateEverything(scene);
  convertProxiesToMX(scene);
  // Skipped silently when the navigation subsystem has not installed its hook.
  if (!options.noRem && theLevelPrepHooks.regenerateNPCMaps) theLevelPrepHooks.regenerateNPCMaps(scene);
}

void beginLevel(eScene* scene) {
  setupNoCollisionFlags(scene);
  beginScene(scene);
}

void scaleLevelTextures(eScene* scene, const eLevelPrepOptions& options) {
  if (!options.lowQualityTextures) return;
  std::cout << "HACK: scaleTextures" << std::endl;
  scaleTextures(scene, 128, 128);
}
