#include "tools/ForestVisibility.h"

#include "collision/IsectAction.h"
#include "collision/Zone.h"
#include "scene/Group.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tools/DemoMedia.h"
#include "tools/ForestParts.h"

namespace demo {
namespace {

// The hero walks +Y along x 0 from y 160. The zones span his way and rise
// from the floor over his head.
constexpr float kWayHalf = 60, kZoneHeight = 300;

void addZone(eGroup* parent, const char* name, float fromY, float toY) {
  eBoxZone* zone = new eBoxZone(eBox3{ePoint3(-kWayHalf, fromY, kForestFloor - 50),
                                      ePoint3(kWayHalf, toY, kForestFloor + kZoneHeight)});
  zone->setName(eString(name));
  parent->attachChild(zone, -1);
}

// A marker the zones switch: a post nothing collides with.
void addMarker(eGroup* parent, const char* name, float x, uint32_t colour) {
  eGroup* part = new eGroup(eString(name), parent);
  eTransform* at = placedTransform((std::string(name) + "At").c_str(), part, ePoint3(x, 40, kForestFloor));
  flatBox((std::string(name) + "Post").c_str(), at, colour, ePoint3(6, 6, 25))
      ->setNoCollideFlags(eIsectAction::NO_COLLISION);
}

}  // namespace

bool writeForestRock(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> root = new eGroup(eString("forestRock"), nullptr);
  flatBox("forestRockBody", root.get(), rgb(95, 95, 100), ePoint3(14, 12, 8))
      ->setNoCollideFlags(eIsectAction::NO_COLLISION);
  return writeMediaFile(folder, ("build/win32/" + std::string(kRockFile) + ".ar").c_str(), archiveBytes(root.get()));
}

void addVisibility(eGroup* parent) {
  addMarker(parent, "VS-near", 60, rgb(60, 160, 60));
  addMarker(parent, "VS-far", -60, rgb(160, 60, 160));
  // Starting, the near marker shows and every other part hides; the far
  // marker shows while the hero is in its zone; crossing the switch hides
  // the near one, its far slab shows it again.
  addZone(parent, "ZS:near", 100, 200);
  addZone(parent, "MF:far", 210, 250);
  addZone(parent, "SW:-near", 330, 430);
  eGroup* rocks = new eGroup(eString("forestRocks"), parent);
  const std::string file = std::string(kRockFile) + ".ar";
  for (const float x : {-300.0f, -240.0f})
    placeProxy(rocks, x < -250 ? "rock0" : "rock1", file.c_str(), eProxy::GEOPROXY, ePoint3(x, -200, kForestFloor));
}

}  // namespace demo
