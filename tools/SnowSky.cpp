#include "tools/SnowSky.h"

#include <string>

#include "core/math/Box3.h"
#include "render/Material.h"
#include "render/MaterialState.h"
#include "scene/Scene.h"
#include "tools/DemoMedia.h"
#include "tools/GameMedia.h"

namespace demo {
namespace {

// The sky box's half size.
constexpr float kSkyHalf = 3000;

}  // namespace

void addSnowSky(eScene* scene) { placeObject(scene, "sky", "scripts/sky.def", ePoint3()); }

// The sky: a box of two blues round the observer, its faces turned inward,
// unlit; its actor puts it into a depthless group of its own far distance
// and at the observer after every update, so it stands behind everything.
bool writeSnowSky(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> root = new eGroup(eString("sky"), nullptr);
  eRef<eMaterial> blue = checkerMaterial("skyBlue", rgb(110, 160, 225), rgb(120, 170, 235), 4);
  blue->_state->setLighting(false);
  blue->_state->_emissive = ePoint4(1, 1, 1, 1);
  const float r = kSkyHalf;
  ePoint3 c[8];
  for (int32_t i = 0; i < 8; ++i) c[i] = ePoint3(i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r);
  // Each face counter-clockwise seen from inside the box.
  const ePoint3 faces[6][4] = {{c[4], c[6], c[7], c[5]}, {c[0], c[1], c[3], c[2]}, {c[0], c[4], c[5], c[1]},
                               {c[2], c[3], c[7], c[6]}, {c[0], c[2], c[6], c[4]}, {c[1], c[5], c[7], c[3]}};
  facesMesh("skyBox", root, blue, eBox3{c[0], c[7]}, faces, 6);
  return writeArchive(folder, "build/win32/objects/sky.ar", root.get());
}

}  // namespace demo
