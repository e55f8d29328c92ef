#include "tools/ForestCreatures.h"

#include "anim/Track.h"
#include "collision/IsectAction.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NaviPoint.h"
#include "jix/Actor.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "tools/DemoMedia.h"
#include "tools/ForestParts.h"

namespace demo {
namespace {

// The herd. Grazing, a deer turns to watch the hero; the first to have the
// hero within the alarm radius raises the herd's alarm, and every deer
// that sees it raised flees the hero as a member of the flock. The fawn
// then follows the first of the group that flees.
bool writeDeer(const std::string& folder) {
  eKeepCurrentScene keep;
  const eRef<Actor> deer = creature("deer", rgb(140, 90, 50), ePoint3(12, 30, 25), kDeerStride);
  return writeCharacter(folder, "deer", deer.get());
}

// The swarm's template is a mesh of its own file, each moth a copy of it.
bool writeMoths(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> moth = new eGroup(eString("moth"), nullptr);
  flatBox("mothWings", moth.get(), rgb(250, 235, 120), ePoint3(10, 4, 2));
  return writeMediaFile(folder, "build/win32/moth.ar", archiveBytes(moth.get()));
}

// A butterfly has the three tracks its flight plays: resting, flying and
// sitting. The jaws' neck bone turns toward the catch; a catch is held 20
// ticks, then sent to the map's start, and the neck turns back to the hero.
bool writeButterflyAndJaws(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<Actor> butterfly = new Actor(eString("butterfly"), nullptr);
  butterfly->_flags |= NF_SRP_INHERITANCE;
  flatBox("butterflyWings", butterfly.get(), rgb(240, 120, 220), ePoint3(14, 5, 2))
      ->setNoCollideFlags(eIsectAction::NO_COLLISION);
  const char* const tracks[] = {"rest", "fly", "sit"};
  for (int i = 0; i < 3; ++i)
    butterfly->_tracks.append(new eTrack(eString(tracks[i]), float(10 * i), float(10 * i + 10), LT_REPEAT));
  butterfly->play(0, 0, 0);
  const eRef<Actor> jaws = creature("jaws", rgb(60, 140, 60), ePoint3(30, 30, 30), 0);
  eTransform* neck = new eTransform(eString("neck"), jaws.get());
  eSRP at = eSRP::identity();
  at.position = ePoint3(0, 0, 60);
  neck->setLocal(at);
  flatBox("jawsMouth", neck, rgb(200, 40, 40), ePoint3(15, 25, 10))->setNoCollideFlags(eIsectAction::NO_COLLISION);
  return writeCharacter(folder, "butterfly", butterfly.get()) && writeCharacter(folder, "jaws", jaws.get());
}

// The hedgehog walks 3 a tick and turns toward the hero at 4 degrees a
// tick, round at an obstacle; the owl turns to watch the hero and stays;
// the beetle walks 2 a tick straight on until the map refuses its step.
bool writeWalkers(const std::string& folder) {
  eKeepCurrentScene keep;
  const eRef<Actor> hedgehog = creature("hedgehog", rgb(90, 70, 60), ePoint3(15, 20, 12), 3);
  const eRef<Actor> owl = creature("owl", rgb(150, 130, 100), ePoint3(14, 14, 30), 0);
  const eRef<Actor> beetle = creature("beetle", rgb(30, 40, 90), ePoint3(12, 16, 8), 2);
  return writeCharacter(folder, "hedgehog", hedgehog.get()) && writeCharacter(folder, "owl", owl.get()) &&
         writeCharacter(folder, "beetle", beetle.get());
}

}  // namespace

eNPCMap* addForestMap(eGroup* parent, const char* name) {
  const float floor = kForestFloor;
  eNPCMap* map = new eNPCMap(eString(name), parent);
  map->setProbeCylinder(40, 100);
  map->setBounds(ePoint3(-600, -200, floor - 100), ePoint3(600, 1300, floor + 100));
  map->setStartPoint(ePoint3(0, 450, floor + 5));
  return map;
}

bool writeCreatures(const std::string& folder) {
  return writeDeer(folder) && writeMoths(folder) && writeButterflyAndJaws(folder) && writeWalkers(folder);
}

void addCreatures(eGroup* parent) {
  const float floor = kForestFloor;
  eNPCMap* map = addForestMap(parent, kForestMapName);
  eNaviPoint* start = new eNaviPoint(eString("start"), map);
  eSRP at = eSRP::identity();
  at.position = ePoint3(kStartPoint[0], kStartPoint[1], floor + 100);
  start->setLocal(at);
  for (int i = 0; i < kDeerCount; ++i)
    placeProxy(map, "deer" + std::to_string(i), "scripts/deer.def", eProxy::ENEMY,
               ePoint3(kDeerAt[i][0], kDeerAt[i][1], floor));
  placeProxy(map, "fawn", "scripts/fawn.def", eProxy::ENEMY, ePoint3(kFawnAt[0], kFawnAt[1], floor));
  placeProxy(map, "jaws", "scripts/jaws.def", eProxy::ENEMY, ePoint3(kJawsAt[0], kJawsAt[1], floor + kJawsHeight));
  for (int i = 0; i < 2; ++i)
    placeProxy(map, "butterfly" + std::to_string(i), "scripts/butterfly.def", eProxy::ENEMY,
               ePoint3(kJawsAt[0] - 150 + 100 * float(i), kJawsAt[1] - 200, floor + 80));
  // The owl faces the course (+X), the beetle the far end (+Y).
  placeProxy(map, "hedgehog", "scripts/hedgehog.def", eProxy::ENEMY, ePoint3(kHedgehogAt[0], kHedgehogAt[1], floor));
  placeProxy(map, "owl", "scripts/owl.def", eProxy::ENEMY, ePoint3(kOwlAt[0], kOwlAt[1], floor),
             eQuat(0, 0, -0.7071068f, 0.7071068f));
  placeProxy(map, "beetle", "scripts/beetle.def", eProxy::ENEMY, ePoint3(kBeetleAt[0], kBeetleAt[1], floor),
             eQuat(0, 0, 1, 0));
  placeProxy(parent, "moths", "scripts/moths.def", eProxy::OBJECT, ePoint3(kMothsAt[0], kMothsAt[1], floor));
}

}  // namespace demo
