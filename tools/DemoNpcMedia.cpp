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

eSRPCombineCtrl* strideCtrl(const ePoint3& changePerCycle, float frames) {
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
  return combine;
}

void addStride(Actor* actor, const char* trackName, const ePoint3& changePerCycle, float frames) {
  actor->setSRPCtrl(strideCtrl(changePerCycle, frames));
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

  // Its patrol, chase and strike are content/meadow/scripts/enemy.def.
  return writeMediaFile(folder, "build/win32/characters/enemy/enemy.ea", archiveBytes(enemy.get()));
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
  // Its fall and shadow are its script's (content/meadow/).
  return writeMediaFile(folder, ("build/win32/objects/" + std::string(kCrateName) + ".ar").c_str(),
                        archiveBytes(crate.get())) &&
         writeMediaFile(folder, "build/win32/objects/crateShadow.ar", archiveBytes(shadow.get()));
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
