#include "tools/DemoNpcMedia.h"

#include <string>

#include "anim/ComponentCtrl.h"
#include "anim/LeafCtrl.h"
#include "anim/Track.h"
#include "collision/IsectAction.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NaviPoint.h"
#include "jix/Actor.h"
#include "render/Material.h"
#include "scene/Cache.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tools/DemoEffects.h"
#include "tools/DemoMedia.h"

namespace demo {

eNPCMap* addNpcMap(eGroup* parent, float floorZ) {
  eNPCMap* map = new eNPCMap(eString(kNpcMapName), parent);
  map->setProbeCylinder(40, 100);
  map->setBounds(ePoint3(-600, -200, floorZ - 100), ePoint3(600, 1100, floorZ + 100));
  map->setStartPoint(ePoint3(0, 450, floorZ + 5));
  for (int i = 0; i < kPostCount; ++i) {
    eNaviPoint* post = new eNaviPoint(eString((kPostPrefix + std::to_string(i + 1)).c_str()), map);
    eSRP at = eSRP::identity();
    at.position = ePoint3(kPosts[i][0], kPosts[i][1], floorZ);
    post->setLocal(at);
  }
  return map;
}

void addStride(Actor* actor, const char* trackName, const ePoint3& changePerCycle, float frames) {
  eRef<eLeafCtrl<ePoint3Key>> stride = new eLeafCtrl<ePoint3Key>;
  // The overall time never wraps: the curve's ends meet with a cycle's change between them.
  stride->_outOfRangeBefore = stride->_outOfRangeAfter = ORT_RELATIVE_REPEAT;
  for (const float t : {0.0f, frames}) {
    ePoint3Key key;
    key.time = t;
    key.value = changePerCycle * (t / frames);
    key.inTangent = key.outTangent = changePerCycle;
    stride->_keys.append(key);
  }
  eSRPCombineCtrl* combine = new eSRPCombineCtrl;
  combine->setPosCtrl(stride.get());
  actor->setSRPCtrl(combine);
  actor->play(actor->_tracks.append(new eTrack(eString(trackName), 0, frames, LT_REPEAT)), 0, 0);
}

bool writeEnemy(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<Actor> enemy = new Actor(eString(kEnemyName), nullptr);
  // The walkers move the actor by its track's change alone, under the map.
  enemy->_flags |= NF_CTRL_AS_CHANGE | NF_SRP_INHERITANCE;
  addStride(enemy.get(), "walk", ePoint3(0, -kEnemyStride, 0), kEnemyStrideTicks);
  // A dark red block, the hero's size, its face toward -Y marked by a nose:
  // solid, the hero cannot walk through it; the follow camera passes
  // through it as the enemy walks by. The map's flood at load and the
  // enemy's own ground probe pass over it.
  for (eTriMesh* part : {flatBox("enemyBody", enemy.get(), rgb(150, 30, 40), ePoint3(25, 25, 50)),
                         flatBox("enemyNose", enemy.get(), rgb(240, 220, 60), ePoint3(8, 30, 8))})
    part->setNoCollideFlags(eIsectAction::NO_CAMERA);

  // The patrol: the posts one after the other, each leg found over the map,
  // taken up again at the next post after a chase. A hero that comes near
  // where the map leads to it is chased; one within reach is struck (a
  // lunge that costs it energy, every 30 ticks while it stays in reach,
  // with a burst of sparks in front of it, where it strikes: two bursts
  // take turns, so one may still glow when the next begins); one that gets
  // far away is given up. The chase steers straight at the hero, so it is
  // taken up only along a walkable straight way and given up at a refused
  // step: else a wall between them would hold the enemy for good.
  const std::string script =
      "actor Enemy {\n"
      "  prop misc.mesh = \"characters/enemy/enemy\"\n"
      // A box of its own that moves with it: its meshes' boxes stay where
      // they were made.
      "  prop misc.box.x = 120\n"
      "  prop misc.box.y = 120\n"
      "  prop misc.box.z = 200\n"
      "  node Actor hero(\"/*/$hero\")\n"
      "  node Actor self(\".\")\n"
      "  gadget ePathFinder pf\n"
      "  gadget eParticleManager sparks\n"
      "  prop sparks.particleName = \"" + std::string(kSparksFile) + "\"\n"
      "  prop sparks.maxNumParticles = 2\n"
      "  prop sparks.attachToSceneRoot = \"true\"\n"
      "  prop sparks.offset.y = " + std::to_string(int(-kSparkAhead)) + "\n"
      "  prop sparks.offset.z = " + std::to_string(int(kSparkHeight)) + "\n"
      "  default state patrol {\n"
      "    gadget eEnumNavi navi\n"
      "    prop navi.name = \"" + std::string(kPostPrefix) + "\"\n"
      "    prop navi.disableReEnter = true\n"
      "    gadget eWalk ctrl\n"
      "    update {\n"
      "      if (ctrl.heroInside(400) && ctrl.heroReachable() && ctrl.canTraceHero()) shift chase\n"
      "    }\n"
      "  }\n"
      "  state chase {\n"
      "    gadget eFollowWPF ctrl\n"
      "    prop ctrl.inertia = 0.5\n"
      "    update {\n"
      "      if (ctrl.heroInside(90)) shift strike\n"
      "      if (!ctrl.heroInside(700)) shift patrol\n"
      "      if (ctrl.collide()) shift patrol\n"
      "    }\n"
      "  }\n"
      "  state strike {\n"
      "    gadget eDirAttack attack\n"
      "    enter {\n"
      "      send hero.takeEnergy(10)\n"
      "      sparks.attachTo(self)\n"
      "    }\n"
      "    update {\n"
      "      if (timer.elapsed(30)) shift chase\n"
      "    }\n"
      "  }\n"
      "}\n";
  return writeMediaFile(folder, "build/win32/characters/enemy/enemy.ea", archiveBytes(enemy.get())) &&
         writeMediaFile(folder, "scripts/enemy.def", Bytes(script.begin(), script.end()));
}

void addEnemy(eNPCMap* map, float floorZ) {
  eProxy* proxy = new eProxy;
  proxy->setName(eString(kEnemyName));
  proxy->_category = eProxy::ENEMY;
  proxy->_fileName = eString("scripts/enemy.def");
  eSRP at = eSRP::identity();
  at.position = ePoint3(kEnemyStart[0], kEnemyStart[1], floorZ);
  proxy->setLocal(at);
  map->attachChild(proxy, -1);
}

bool writeFallingCrate(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> crate = new eGroup(eString(kCrateName), nullptr);
  // Solid, with a box of its own that falls with it; its own ground probe
  // passes over it.
  flatBox("fallingCrateBody", crate.get(), rgb(200, 140, 60), ePoint3(20, 20, 20));
  eRef<eGroup> shadow = new eGroup(eString("crateShadow"), nullptr);
  flatBox("crateShadowBlob", shadow.get(), rgb(25, 25, 25), ePoint3(24, 24, 0.5f));
  // It falls five times faster than the default as the ground's pull grows,
  // and lays its shadow on the floor below it from the start.
  const std::string script = std::string(
                                 "actor FallingCrate {\n"
                                 "  prop misc.mesh = \"objects/") + kCrateName + "\"\n"
                             "  prop misc.createActor = true\n"
                             "  prop misc.box.x = 60\n"
                             "  prop misc.box.y = 60\n"
                             "  prop misc.box.z = 100\n"
                             "  gadget eGravitation gravity\n"
                             "  prop gravity.gravityFactor = 5\n"
                             "  prop gravity.castShadow = true\n"
                             "  prop gravity.shadowMesh = \"build/win32/objects/crateShadow.ar\"\n"
                             "  default state Falling {\n"
                             "  }\n"
                             "}\n";
  return writeMediaFile(folder, ("build/win32/objects/" + std::string(kCrateName) + ".ar").c_str(),
                        archiveBytes(crate.get())) &&
         writeMediaFile(folder, "build/win32/objects/crateShadow.ar", archiveBytes(shadow.get())) &&
         writeMediaFile(folder, ("scripts/" + std::string(kCrateName) + ".def").c_str(),
                        Bytes(script.begin(), script.end()));
}

void addFallingCrate(eGroup* parent, float floorZ) {
  eRef<eMaterial> stone = checkerMaterial("ledgeStone", rgb(150, 140, 125), rgb(120, 110, 100), 4);
  solidBlock("ledge", parent, stone, ePoint3(-600, -180, floorZ), ePoint3(-500, -20, floorZ + kLedgeH));
  eProxy* proxy = new eProxy;
  proxy->setName(eString(kCrateName));
  proxy->_category = eProxy::OBJECT;
  proxy->_fileName = eString(("scripts/" + std::string(kCrateName) + ".def").c_str());
  eSRP at = eSRP::identity();
  at.position = ePoint3(kCrateAt[0], kCrateAt[1], floorZ + kLedgeH);
  proxy->setLocal(at);
  parent->attachChild(proxy, -1);
}

}  // namespace demo
