#include "tools/ForestNavi.h"

#include <cstdio>

#include "game/npc/NPCMap.h"
#include "game/npc/NaviPoint.h"
#include "jix/Actor.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "tools/DemoMedia.h"
#include "tools/ForestCreatures.h"
#include "tools/ForestParts.h"

namespace demo {
namespace {

void addPoint(eNPCMap* map, const std::string& name, float x, float y, float z) {
  eNaviPoint* point = new eNaviPoint(eString(name.c_str()), map);
  eSRP at = eSRP::identity();
  at.position = ePoint3(x, y, z);
  point->setLocal(at);
}

}  // namespace

// The boar trots 4 a tick to a den drawn at random, never the one it
// stands at; the bat flies by its wings' 8 a tick to the perch nearest the
// hero but one it would be over at once (100); the rabbit hops 5 a tick to
// free spots of the map at most 150 off its form along each axis; the
// puppy follows the hero at its stride, 6 a tick.
bool writeNaviWalkers(const std::string& folder) {
  eKeepCurrentScene keep;
  const ScriptedActor walkers[] = {
      {"boar", creature("boar", rgb(80, 60, 50), ePoint3(16, 28, 18), 0)},
      {"bat", creature("bat", rgb(60, 30, 70), ePoint3(20, 8, 4), 8)},
      {"rabbit", creature("rabbit", rgb(210, 200, 190), ePoint3(8, 12, 10), 0)},
      {"puppy", creature("puppy", rgb(200, 150, 90), ePoint3(8, 14, 10), 6)},
  };
  for (const ScriptedActor& w : walkers)
    if (!writeCharacter(folder, w.name, w.actor.get())) return false;
  return true;
}

void addNaviWalkers(eGroup* parent) {
  const float floor = kForestFloor;
  // A map of their own: the herd's flock keeps away from every other
  // creature of its map, and these roam where the herd flees.
  eNPCMap* map = addForestMap(parent, "walkersMap");
  for (int i = 0; i < kDenCount; ++i) addPoint(map, "den" + std::to_string(i + 1), kDens[i][0], kDens[i][1], floor);
  for (int i = 0; i < 2; ++i)
    addPoint(map, "perch" + std::to_string(i + 1), kPerches[i][0], kPerches[i][1], floor + kPerchHeight);
  placeProxy(map, "boar", "scripts/boar.def", eProxy::ENEMY, ePoint3(kBoarAt[0], kBoarAt[1], floor));
  placeProxy(map, "bat", "scripts/bat.def", eProxy::ENEMY, ePoint3(kBatAt[0], kBatAt[1], floor + kPerchHeight));
  placeProxy(map, "rabbit", "scripts/rabbit.def", eProxy::ENEMY, ePoint3(kRabbitAt[0], kRabbitAt[1], floor));
  placeProxy(map, "puppy", "scripts/puppy.def", eProxy::ENEMY, ePoint3(kPuppyAt[0], kPuppyAt[1], floor));
}

}  // namespace demo
