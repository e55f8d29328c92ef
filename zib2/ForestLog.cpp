#include "zib2/ForestLog.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "collision/Zone.h"
#include "game/camera/Camera.h"
#include "game/camera/PathCamCtrl.h"
#include "game/gadgets/FreeRotate.h"
#include "game/gadgets/GotoNavi.h"
#include "game/gadgets/HeroParams.h"
#include "game/gadgets/LevelSetup.h"
#include "game/gadgets/MultiLookAt.h"
#include "game/gadgets/PadSequence.h"
#include "game/gadgets/SimpleCR.h"
#include "game/gadgets/WhaleRingManager.h"
#include "game/npc/Boids.h"
#include "game/npc/Butterfly.h"
#include "game/npc/Flock.h"
#include "game/npc/NaviCtrl.h"
#include "game/npc/Walk.h"
#include "game/npc/Szczeki.h"
#include "jix/Actor.h"
#include "particle/ParticleEmiter.h"
#include "particle/ParticleManager.h"
#include "particle/ParticleSet.h"
#include "particle/Snow.h"
#include "render/Environment.h"
#include "render/Light.h"
#include "scene/MultiTransform.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/actions.h"
#include "zib2/FrameLogScene.h"

namespace {

template <class T>
T* gadgetOf(Actor* actor) {
  return static_cast<T*>(actor->findGadget(&T::typeInfo));
}

const char* forestState(const Actor* actor) {
  const int32_t depth = actor->_activePath.count;
  return depth > 0 ? actor->_activePath.states[depth - 1]->_name.c_str() : "-";
}

// " NAME X Y Z STATE face FX FY": where it stands, its state and the way
// it faces (its -Y in the world); false where the level has no such actor.
bool logActor(Actor* actor, const char* name) {
  if (!actor) return false;
  const eSRP& at = actor->getWorld();
  const ePoint3 face = at.rotation.rotate(ePoint3(0, -1, 0));
  std::printf(" %s %.2f %.2f %.2f %s face %.2f %.2f", name, double(at.position.x), double(at.position.y),
              double(at.position.z), forestState(actor), double(face.x), double(face.y));
  return true;
}

// The swarm: its moths, their middle and the nearest one's distance from
// the hero.
void logSwarm(Actor* moths, const ePoint3& hero) {
  auto* swarm = moths ? gadgetOf<eBoids>(moths) : nullptr;
  if (!swarm) return;
  ePoint3 middle(0, 0, 0);
  float nearest = INFINITY;
  for (const eBoids::Boid& boid : swarm->boids()) {
    const ePoint3 p = boid.node->getWorld().position;
    middle = middle + p;
    nearest = std::fmin(nearest, (p - hero).length());
  }
  const size_t n = swarm->boids().size();
  if (n > 0) middle = middle * (1.0f / float(n));
  std::printf(" moths %zu %.2f %.2f %.2f near %.2f", n, double(middle.x), double(middle.y), double(middle.z),
              double(nearest));
}

// The live particles of the emitter's sets.
int32_t liveParticles(const eParticleEmiter* emitter) {
  int32_t live = 0;
  for (int32_t i = 0; i < emitter->childCount(); ++i)
    if (const eParticleSet* set = eKindCast<eParticleSet>(emitter->childAt(i))) live += set->_numParticles;
  return live;
}

// The live particles of every copy of the manager's effect.
int32_t liveParticles(const eParticleManager* manager) {
  int32_t live = 0;
  for (const eRef<eParticleEmiter>& copy : manager->_emitters) live += liveParticles(copy.get());
  return live;
}

// The gadgets' actors and what each gadget did.
void logGadgets(const FrameLogScene& scene) {
  for (const char* name : {"frog", "wisp", "squid"}) logActor(scene.named<Actor>(name), name);
  Actor* windmill = scene.named<Actor>("windmill");
  if (logActor(windmill, "windmill"))
    if (const auto* spin = gadgetOf<eFreeRotate>(windmill)) std::printf(" yaw %.2f", double(spin->_yaw));
  // The chain's links, by the names the chain gives its copies.
  for (const char* name : {"Link 0", "Link 1", "Link 2", "Link 3"})
    if (Actor* link = scene.named<Actor>(name)) {
      const ePoint3 p = link->getWorld().position;
      std::printf(" link %.2f %.2f %s", double(p.x), double(p.y), forestState(link));
    }
  // The lantern's embers while they hang on it, and its light's red.
  Actor* lantern = scene.named<Actor>("lantern");
  if (logActor(lantern, "lantern")) {
    if (const eEnvironment* glow = eKindCast<eEnvironment>(lantern->findNodeByName(eString("lanternGlow"))))
      for (const eLight* light : glow->_lights)
        std::printf(" red %.3f green %.3f", double(light->_diffuse.x), double(light->_diffuse.y));
    std::printf(" nodes %d", lantern->childCount());
  }
  // The turret and the beacon it turned to.
  Actor* turret = scene.named<Actor>("turret");
  if (logActor(turret, "turret"))
    if (const auto* look = gadgetOf<eMultiLookAt>(turret)) std::printf(" target %d", look->_current);
  // The pylon's bolt, shown or not.
  Actor* pylon = scene.named<Actor>("pylon");
  if (logActor(pylon, "pylon"))
    if (const eNode* bolt = pylon->findNodeByName(eString("Electricity")))
      std::printf(" bolt %s", bolt->hasFlag(NF_VISIBLE) ? "on" : "off");
  // The lamp's flame, its body's no-collide flags.
  Actor* lamp = scene.named<Actor>("lamp");
  if (logActor(lamp, "lamp")) {
    if (const eNode* flame = lamp->findNodeByName(eString("lampFlame")))
      std::printf(" flame %s", flame->hasFlag(NF_ENABLED) ? "lit" : "out");
    if (const eNode* body = lamp->findNodeByName(eString("lampBody"))) std::printf(" nocollide %d", body->_noCollide);
  }
  Actor* lock = scene.named<Actor>("lock");
  if (logActor(lock, "lock"))
    if (const auto* seq = gadgetOf<ePadSeqeunce>(lock)) std::printf(" step %d", seq->_position);
  Actor* guide = scene.named<Actor>("guide");
  if (logActor(guide, "guide"))
    if (const auto* rings = gadgetOf<eWhaleRingManager>(guide)) std::printf(" ring %d", rings->_current);
}

// What the forest's actors carry: the carousel's spin and seat, the
// scarecrow's hand and its straw, the hat and where it hangs, the burr.
void logRides(const FrameLogScene& scene) {
  Actor* carousel = scene.named<Actor>("carousel");
  if (logActor(carousel, "carousel")) {
    if (const auto* spin = gadgetOf<eFreeRotate>(carousel)) std::printf(" yaw %.2f", double(spin->_yaw));
    if (const eTransform* t = eKindCast<eTransform>(carousel->findNodeByName(eString("+zib"))))
      std::printf(" seat %.2f %.2f", double(t->getWorld().position.x), double(t->getWorld().position.y));
  }
  Actor* scarecrow = scene.named<Actor>("scarecrow");
  if (logActor(scarecrow, "scarecrow")) {
    if (const eTransform* hand = eKindCast<eTransform>(scarecrow->findNodeByName(eString("hand")))) {
      const ePoint3 p = hand->getWorld().position;
      std::printf(" hand %.2f %.2f %.2f", double(p.x), double(p.y), double(p.z));
    }
    if (const eNode* straw = scarecrow->findNodeByName(eString("env")))
      std::printf(" straw %s", straw->hasFlag(NF_VISIBLE) ? "on" : "off");
  }
  Actor* hat = scene.named<Actor>("hat");
  if (logActor(hat, "hat") && hat->getParent()) std::printf(" under %s", hat->getParent()->getName().c_str());
  logActor(scene.named<Actor>("burr"), "burr");
}

// The walkers between navigation points with the point each goes to (and
// the boar's den by name), and the puppy with its flock heading.
void logNavi(const FrameLogScene& scene) {
  const auto logTarget = [](const ePoint3& p) {
    std::printf(" to %.2f %.2f %.2f", double(p.x), double(p.y), double(p.z));
  };
  for (const char* name : {"boar", "rabbit"}) {
    Actor* walker = scene.named<Actor>(name);
    if (!logActor(walker, name)) continue;
    if (const auto* walk = gadgetOf<eWalkWPF>(walker)) logTarget(walk->getTarget());
    if (const auto* navi = gadgetOf<eRndNavi>(walker)) std::printf(" navi %s", navi->getCurrentName().c_str());
  }
  Actor* bat = scene.named<Actor>("bat");
  if (logActor(bat, "bat"))
    if (const auto* fly = gadgetOf<eFlyWalkWPF>(bat)) logTarget(fly->getTarget());
  Actor* puppy = scene.named<Actor>("puppy");
  if (logActor(puppy, "puppy"))
    if (const auto* member = gadgetOf<eFlock>(puppy)) {
      const ePoint3 h = member->getHeading();
      std::printf(" heading %.2f %.2f", double(h.x), double(h.y));
    }
}

// The glue's actors: the hare, the ring with its child actors and its
// caps, the toad it wakes, the stump and what it sensed, the signpost with
// its puff shown or not and the hero's order and slopes' hold.
void logGlue(const FrameLogScene& scene, const eTransform* hero) {
  logActor(scene.named<Actor>("hare"), "hare");
  Actor* ring = scene.named<Actor>("fairyRing");
  if (logActor(ring, "fairyRing")) {
    int32_t kids = 0;
    for (int32_t i = 0; i < ring->childCount(); ++i) kids += eKindCast<Actor>(ring->childAt(i)) != nullptr;
    std::printf(" kids %d", kids);
  }
  for (const char* name : {"cap", "cap_clone_0", "cap_clone_1"}) logActor(scene.named<Actor>(name), name);
  logActor(scene.named<Actor>("fairyRing.target"), "toad");
  for (const char* name : {"stump", "acorn", "pebble"}) logActor(scene.named<Actor>(name), name);
  if (!logActor(scene.named<Actor>("signpost"), "signpost")) return;
  // The later start it placed, where it stands and the way a hero started
  // there faces (its -Y in the world).
  if (const eTransform* start = scene.named<eTransform>("zib09")) {
    const eSRP& at = start->getWorld();
    const ePoint3 face = at.rotation.rotate(ePoint3(0, -1, 0));
    std::printf(" start %.2f %.2f %.2f %.2f %.2f", double(at.position.x), double(at.position.y),
                double(at.position.z), double(face.x), double(face.y));
  }
  if (const eNode* puff = scene.named("forestPuff"))
    std::printf(" puff %s", puff->hasFlag(NF_ENABLED) ? "on" : "off");
  // The glen's zone as its installer left it, and whether its camera stops
  // at its rail's end.
  if (const auto* zone = scene.named<eBoxZone>("glenZone")) {
    std::printf(" glen %.2f %.2f %.2f %.2f actions %d", double(zone->_box.min.x), double(zone->_box.max.x),
                double(zone->_box.min.y), double(zone->_box.max.y), zone->_enterActions._actions.count);
    if (const auto* camera = scene.named<eCamera>("glenCamera"))
      if (const auto* path = eKindCast<ePathCamCtrl>(camera->getController()))
        std::printf(" stops %d", int(path->_stopAtEnd));
  }
  // The hero's gadgets answer their reads only through a writable actor.
  Actor* walker = eKindCast<Actor>(const_cast<eTransform*>(hero));
  if (!walker) return;
  if (const auto* navi = gadgetOf<eGotoNavi>(walker))
    std::printf(" goto %s", navi->getTarget() ? navi->getTarget()->getName().c_str() : "-");
  if (const auto* slopes = gadgetOf<ePhysicsParamBlock>(walker))
    std::printf(" upgoing %d %.3f", int(slopes->isNoUpGoing()), double(slopes->getNoUpGoingValue()));
}

// The clearing: the badger, and the barrel it pushes with its speed and
// its spin about the vertical; the motes and the sparks while shown, each
// with its visibility and the particles placed in the last view (a load
// names every flakes system "Snow": they are found by class).
void logClearing(const FrameLogScene& scene) {
  for (const auto& [name, type] : {std::pair{"motes", &eForrestFlakes::typeInfo}, {"sparks", &eLavaFlakes::typeInfo}})
    if (const auto* flakes = eKindCast<eSnow>(scene.ofKind(type)); flakes && flakes->hasFlag(NF_ENABLED))
      std::printf(" %s %.2f %i", name, double(flakes->_systemAlpha), flakes->_numParticles);
  logActor(scene.named<Actor>("badger"), "badger");
  Actor* barrel = scene.named<Actor>("barrel");
  if (logActor(barrel, "barrel"))
    if (const auto* slide = gadgetOf<eSimpleCR>(barrel))
      std::printf(" speed %.2f spin %.2f", double(slide->_velocity.length()), double(slide->_spin));
}

// The switched markers, each shown or not, and the rocks' group drawn
// instanced, with its name and its instances' places.
void logVisibility(const FrameLogScene& scene) {
  for (const auto& [word, name] : {std::pair{"near", "VS-near"}, {"far", "VS-far"}})
    if (const eNode* part = scene.named(name))
      std::printf(" vs %s %s", word, part->hasFlag(NF_ENABLED) ? "on" : "off");
  const eGroup* rocks = scene.named<eGroup>("forestRocks");
  if (!rocks) return;
  for (int32_t i = 0; i < rocks->childCount(); ++i)
    if (const auto* mx = eKindCast<eMultiTransform>(rocks->childAt(i))) {
      std::printf(" instanced %s %d", mx->getName().c_str(), mx->_instances.count);
      for (const eMatrix4& m : mx->_instances) std::printf(" at %.2f %.2f", double(m.m[12]), double(m.m[13]));
    }
}

}  // namespace

void logForest(const FrameLogScene& scene, const eTransform* hero) {
  if (!scene || !hero) return;
  // The herd, each deer with its flock member's heading while it flees.
  for (const char* name : {"deer0", "deer1", "deer2", "fawn"}) {
    Actor* deer = scene.named<Actor>(name);
    if (logActor(deer, name))
      if (const auto* member = gadgetOf<eFlock>(deer)) {
        const ePoint3 h = member->getHeading();
        std::printf(" heading %.2f %.2f", double(h.x), double(h.y));
      }
  }
  logSwarm(scene.named<Actor>("moths"), hero->getWorld().position);
  // A butterfly's phase: 1 flying, 2 landing, 3 taking off, 4 resting.
  for (const char* name : {"butterfly0", "butterfly1"}) {
    Actor* butterfly = scene.named<Actor>(name);
    if (logActor(butterfly, name))
      if (const auto* flight = gadgetOf<eButterfly>(butterfly)) std::printf(" phase %d", int(flight->getPhase()));
  }
  // The jaws and, while they hold one, their catch.
  Actor* jaws = scene.named<Actor>("jaws");
  if (logActor(jaws, "jaws"))
    if (const auto* mouth = gadgetOf<eSzczeki>(jaws); mouth && mouth->getTarget())
      std::printf(" catch %s", mouth->getTarget()->getName().c_str());
  for (const char* name : {"hedgehog", "owl", "beetle", "fox", "duck", "firefly", "milestone"})
    logActor(scene.named<Actor>(name), name);
  // The mill and the boxes its guard keeps the hero out of.
  Actor* mill = scene.named<Actor>("mill");
  if (logActor(mill, "mill"))
    if (const auto* guard = gadgetOf<eFocMill471Deflector>(mill))
      std::printf(" guards %d", int(guard->_boxes[0].get() != nullptr) + int(guard->_boxes[1].get() != nullptr));
  // The crow and how far its roll leans its wings: their up's height.
  Actor* crow = scene.named<Actor>("crow");
  if (logActor(crow, "crow"))
    if (const eTransform* tilt = eKindCast<eTransform>(crow->findNodeByName(eString("crowTilt"))))
      std::printf(" up %.3f", double(tilt->getWorld().rotation.rotate(ePoint3(0, 0, 1)).z));
  // The spider and the height of its body on the thread.
  Actor* spider = scene.named<Actor>("spider");
  if (logActor(spider, "spider"))
    if (const eTransform* body = eKindCast<eTransform>(spider->findNodeByName(eString("Dummy01"))))
      std::printf(" body %.2f", double(body->getWorld().position.z));
  // The bomb and the sparks of its burst.
  Actor* bomb = scene.named<Actor>("bomb");
  if (logActor(bomb, "bomb"))
    if (const auto* blast = gadgetOf<eParticleManager>(bomb)) std::printf(" blast %d", liveParticles(blast));
  logGadgets(scene);
  logRides(scene);
  logNavi(scene);
  // The fountain's effects: each one's live particles.
  Actor* fountain = scene.named<Actor>("fountain");
  if (logActor(fountain, "fountain"))
    for (const char* name : {"spray", "mist"})
      if (const auto* effect = eKindCast<eParticleEmiter>(fountain->findNodeByName(eString(name))))
        std::printf(" %s %d", name, liveParticles(effect));
  logGlue(scene, hero);
  logClearing(scene);
  logVisibility(scene);
}
