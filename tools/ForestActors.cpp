#include "tools/ForestActors.h"

#include "anim/ComponentCtrl.h"
#include "anim/LeafCtrl.h"
#include "anim/MultiCtrl.h"
#include "anim/Track.h"
#include "collision/IsectAction.h"
#include "collision/Zone.h"
#include "jix/Action.h"
#include "jix/Actor.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tools/DemoEffects.h"
#include "tools/DemoMedia.h"
#include "tools/ForestParts.h"

namespace demo {
namespace {

// The spider's animation: its body bone "Dummy01" goes down the thread
// 350 (the gadget stretches that to the floor) and back up, 60 ticks each
// way, looping.
void addSpiderDrop(Actor* spider, eTransform* bone) {
  eRef<eLeafCtrl<ePoint3Key>> drop = new eLeafCtrl<ePoint3Key>;
  drop->_outOfRangeBefore = drop->_outOfRangeAfter = ORT_CYCLE;
  const float times[3] = {0, 60, 120}, depths[3] = {0, -350, 0};
  for (int i = 0; i < 3; ++i) {
    ePoint3Key key;
    key.time = times[i];
    key.value = ePoint3(0, 0, depths[i]);
    key.inTangent = key.outTangent = ePoint3(0, 0, 0);
    drop->_keys.append(key);
  }
  eRef<eSRPCombineCtrl> combine = new eSRPCombineCtrl;
  combine->setPosCtrl(drop.get());
  eRef<eMultiCtrl<eSRPCtrl>> tracks = new eMultiCtrl<eSRPCtrl>;
  tracks->_ctrls.append(combine);
  bone->setSRPCtrl(tracks.get());
  spider->play(spider->_tracks.append(new eTrack(eString("drop"), 0, 120, LT_REPEAT)), 0, 0);
}

bool writeSpider(const std::string& folder) {
  eKeepCurrentScene keep;
  const eRef<Actor> spider = new Actor(eString("spider"), nullptr);
  spider->_flags |= NF_SRP_INHERITANCE;
  eTransform* bone = new eTransform(eString("Dummy01"), spider.get());
  flatBox("spiderBody", bone, rgb(25, 20, 20), ePoint3(14, 14, 10))->setNoCollideFlags(eIsectAction::NO_COLLISION);
  eTriMesh* thread = flatBox("Pajak-Nic / siec", spider.get(), rgb(220, 220, 220), ePoint3(0.5f, 0.5f, 0));
  thread->setNoCollideFlags(eIsectAction::NO_COLLISION);
  addSpiderDrop(spider.get(), bone);
  // Its box reaches the floor under the branch: the gadget measures the
  // drop against what the box overlaps.
  return writeCharacter(folder, "spider", spider.get());
}

// The firefly sleeps a second, then flies to the hero and circles it.
bool writeFirefly(const std::string& folder) {
  eKeepCurrentScene keep;
  const eRef<Actor> firefly = plainActor("firefly", rgb(255, 250, 120), ePoint3(5, 5, 5));
  return writeCharacter(folder, "firefly", firefly.get());
}

// The bomb hangs two seconds, flies 30 ticks to the crater once it has
// been launched and bursts there in the enemy's sparks.
bool writeBomb(const std::string& folder) {
  eKeepCurrentScene keep;
  const eRef<Actor> bomb = plainActor("bomb", rgb(200, 30, 30), ePoint3(18, 18, 18));
  eRef<eGroup> marker = new eGroup(eString("celownik"), nullptr);
  flatBox("celownikRing", marker.get(), rgb(255, 60, 40), ePoint3(10, 10, 0.5f));
  return writeCharacter(folder, "bomb", bomb.get()) &&
         writeMediaFile(folder, "bomba_celownik.ar", archiveBytes(marker.get()));
}

}  // namespace

bool writeLevelActors(const std::string& folder) {
  return writeSpider(folder) && writeFirefly(folder) && writeBomb(folder);
}

void addLevelActors(eGroup* parent) {
  const float floor = kForestFloor;
  placeProxy(parent, "firefly", "scripts/firefly.def", eProxy::OBJECT,
             ePoint3(kFireflyAt[0], kFireflyAt[1], floor + kFireflyAt[2]));
  placeProxy(parent, "spider", "scripts/spider.def", eProxy::OBJECT,
             ePoint3(kSpiderAt[0], kSpiderAt[1], floor + kSpiderAt[2]));
  // The hero that walks under the spider's branch makes it swing at him.
  eBoxZone* under = new eBoxZone(eBox3{ePoint3(-600, kSpiderAt[1] - 50, floor), ePoint3(600, kSpiderAt[1] + 50, floor + 300)});
  under->setName(eString("underSpider"));
  parent->attachChild(under, -1);
  under->addEnterAction(eAction(parent->findNodeByName(eString("spider")), eString("attack"), nullptr, 0, false));
  placeProxy(parent, "bomb", "scripts/bomb.def", eProxy::OBJECT, ePoint3(kBombAt[0], kBombAt[1], floor + kBombAt[2]));
  eTransform* crater = new eTransform(eString("crater"), parent);
  eSRP at = eSRP::identity();
  at.position = ePoint3(kCraterAt[0], kCraterAt[1], floor);
  crater->setLocal(at);
  // A bomb flies only once something has launched it: the hero's first
  // steps give it the crater as its launcher ("eagle"), as a thrower would,
  // and tell its script, which waits for that.
  eBoxZone* launch = new eBoxZone(eBox3{ePoint3(-600, kLaunchY, floor), ePoint3(600, kLaunchY + 60, floor + 300)});
  launch->setName(eString("bombLaunch"));
  parent->attachChild(launch, -1);
  eNode* bomb = parent->findNodeByName(eString("bomb"));
  launch->addEnterAction(eAction(bomb, eString("eagle"), crater, 0, true));
  launch->addEnterAction(eAction(bomb, eString("launch"), nullptr, 0, true));
}

}  // namespace demo
