#pragma once
// Shared by the level-actor tests: the thrown-object setting of the gameplay
// gadgets (the hero world with its floor at z 0, the game flow's hero
// answering the test's hero, actors that note what they hear with the
// frame, the flying thrower and its egg pool), a hero stand-in that notes
// the energy messages with their arguments and senders, projectiles with an
// eBullet "bullet", props with an eGravitation "gravity", and a blob-shadow
// archive made in code.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/levelactors/Bullet.h"
#include "game/levelactors/Gravitation.h"
#include "scene/Cache.h"
#include "scene/Group.h"
#include "scene/TriMesh.h"
#include "scene/proxies.h"
#include "tests/game/gadgets/egg_fixture.h"

// A hero that notes each message as "name=int", "name(x,y,z)" for a carried
// triple or "name", followed by "<actor" or "<gadget" for its sender.
class ShotHero : public Actor {
 public:
  ShotHero(eGroup* parent, const ePoint3& p) : Actor(eString("shotHero"), parent) {
    _local.position = _world.position = p;
  }
  int32_t handleMessage(eMsg* message) override {
    std::string entry = message->getName().c_str();
    char text[96] = "";
    if (const eIntMsg* i = eKindCast<eIntMsg>(message)) {
      std::snprintf(text, sizeof text, "=%i", int(i->_arg));
    } else if (const eRefMsg* r = eKindCast<eRefMsg>(message)) {
      if (const eFloatTriple* t = eKindCast<eFloatTriple>(r->_arg.get()))
        std::snprintf(text, sizeof text, "(%g,%g,%g)", double(t->_x), double(t->_y), double(t->_z));
    }
    const char* from = eKindCast<Actor>(message->_sender) ? "<actor" : eKindCast<Gadget>(message->_sender) ? "<gadget" : "<?";
    heard.push_back(entry + text + from);
    return Actor::handleMessage(message);
  }
  std::string joined() const {
    std::string out;
    for (const std::string& entry : heard) out += (out.empty() ? "" : " ") + entry;
    return out;
  }
  std::vector<std::string> heard;
};

class LevelActorTest : public EggTest {
 protected:
  void TearDown() override {
    // The cached shadow's box belongs to the scene the world tears down.
    Cache::clear();
    EggTest::TearDown();
    shotHero = nullptr;
  }

  // A projectile at p whose box reaches 30 around it; lines go into its script.
  ThrowMailbox* makeShot(const ePoint3& p, const std::string& lines = "") {
    ThrowMailbox* shot = makeActor(
        "shot", "?actor Shot {\n  prop misc.sphere.radius = 20\n  gadget eBullet bullet\n" + lines + "\n  default state Fly { }\n}\n", p);
    bullet = static_cast<eBullet*>(shot->findGadget(&eBullet::typeInfo));
    return shot;
  }
  // The node a thrower launches from, at p in the scene.
  eTransform* makeMuzzle(const ePoint3& p, eGroup* parent = nullptr) {
    eTransform* muzzle = new eTransform(eString("muzzle"), parent ? parent : scene.get());
    muzzle->_local.position = muzzle->_world.position = p;
    return muzzle;
  }
  // The hero stand-in at p, answering the game flow.
  ShotHero* makeShotHero(const ePoint3& p) {
    shotHero = new ShotHero(scene, p);
    theThrowHero = shotHero;
    return shotHero;
  }
  // A prop at p whose box reaches 1.5 x radius around it; lines go into its
  // script.
  ThrowMailbox* makeProp(const ePoint3& p, const std::string& lines = "", eGroup* parent = nullptr,
                         int32_t radius = 20) {
    const std::string script = "?actor Prop {\n  prop misc.sphere.radius = " + std::to_string(radius) + "\n" + lines +
                               "\n  gadget eGravitation gravity\n  default state Lie { }\n}\n";
    ThrowMailbox* prop = parent ? makeChildActor(parent, script, p) : makeActor("prop", script, p);
    gravity = static_cast<eGravitation*>(prop->findGadget(&eGravitation::typeInfo));
    return prop;
  }
  // An actor under parent that inherits its transform (as NPCs under their
  // map do), begun as a level begins it.
  ThrowMailbox* makeChildActor(eGroup* parent, const std::string& script, const ePoint3& p) {
    ThrowMailbox* actor = new ThrowMailbox("prop", parent, &frame);
    actor->setFlag(NF_SRP_INHERITANCE);
    actor->_local.position = actor->_world.position = p;
    actor->setInitialSRP(actor->_local);
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actor->begin();
    actors.push_back(actor);
    scene->getCollisionMgr().processRequests();
    actor->reset(nullptr);
    actor->resumeAnimation();
    return actor;
  }
  // The scene archive "blob.ar" in the cache: a group holding a flat mesh
  // far from the level.
  void cacheBlobShadow() {
    eRef<eGroup> root = new eGroup;
    level->addBlock("blob", ePoint3(9000, 9000, 9000), ePoint3(9040, 9040, 9001), 0, root);
    Cache::add(eString("blob.ar"), root, loadSceneArchive);
  }

  ShotHero* shotHero = nullptr;
  eBullet* bullet = nullptr;
  eGravitation* gravity = nullptr;
};
