#include "zib2/SnowLog.h"

#include <cmath>
#include <cstdio>

#include "game/camera/Camera.h"
#include "game/camera/CameraCtrl2.h"
#include "game/camera/CameraTarget.h"
#include "game/camera/GameCamera.h"
#include "game/camera/PathCamCtrl.h"
#include "anim/AnimState.h"
#include "audio/Emitter.h"
#include "audio/Sample.h"
#include "game/hero/FlyingHelmet.h"
#include "game/hero/History.h"
#include "game/levelactors/BonusBieg.h"
#include "game/levelactors/ReadySteadyGo.h"
#include "jix/Actor.h"
#include "scene/actions.h"
#include "hud/TextField.h"
#include "hud/TextWriterFields2.h"
#include "particle/Depthless.h"
#include "particle/FootPrints.h"
#include "particle/Lisajoux.h"
#include "particle/Marks.h"
#include "particle/MotionTrail.h"
#include "particle/RealTimeClock.h"
#include "render/CameraCtrl.h"
#include "scene/Scene.h"
#include "zib2/FrameLogScene.h"
#include "zib2/game/LevelList.h"

namespace {

// The class of the camera source the master camera blends to last.
const char* cameraMode(const FrameLogScene& scene) {
  auto* master = scene.named<eGameCamera>("$observer");
  if (!master || master->sourceCount() == 0) return "-";
  const eGameCamera::Source& newest = master->entry(master->sourceCount() - 1);
  if (newest.isFollow()) {
    const eCameraTarget* target = newest.follow->queryTarget(&eCameraTarget::typeInfo);
    return target ? target->getTypeInfo()->name : "-";
  }
  if (const eCameraCtrl* control = newest.control) return control->getTypeInfo()->name;
  return newest.camera->getTypeInfo()->name;
}

// The path camera's place on its rail while it is the newest source.
void printPathCamera(const FrameLogScene& scene) {
  auto* master = scene.named<eGameCamera>("$observer");
  if (!master || master->sourceCount() == 0) return;
  const auto* path = eKindCast<ePathCamCtrl>(master->entry(master->sourceCount() - 1).control);
  if (path) std::printf(" rail %.4f", double(path->_actPathPos));
}

// The sky's place, and " depthless" while it hangs in a depthless group.
void printSky(const FrameLogScene& scene) {
  const auto* sky = scene.named<eTransform>("sky");
  if (!sky) return;
  const ePoint3& at = sky->getWorld().position;
  std::printf(" sky %.2f %.2f %.2f%s", double(at.x), double(at.y), double(at.z),
              eKindCast<eDepthless>(sky->getParent()) ? " depthless" : "");
}

// The runner's innermost state; the countdown's clock while it runs; in
// the race its progress (laps and parameter), lap, place, clock in ticks
// and pace; in the race and after it each rival's progress; the record once
// one is kept.
void printRace(const FrameLogScene& scene) {
  Actor* runner = scene.named<Actor>("runner");
  if (!runner || runner->_activePath.count == 0) return;
  const eString& state = runner->_activePath.states[runner->_activePath.count - 1]->_name;
  std::printf(" runner %s", state.c_str());
  if (const auto* countdown = static_cast<eReadySteadyGo*>(runner->findGadget(&eReadySteadyGo::typeInfo));
      countdown && countdown->running())
    std::printf(" countdown %.0f", double(countdown->clock()));
  auto* race = static_cast<eBonusBieg*>(runner->findGadget(&eBonusBieg::typeInfo));
  if (race && state.equalsText("Race"))
    std::printf(" race %.3f lap %i place %i clock %.0f pace %.0f", double(race->_parameter + float(race->getLoopCount())),
                race->getLoopCount() + 1, race->lastPlace(), double(race->runTime()), double(race->_speed.value()));
  // The race's slot is the script's once the race has begun.
  if (!race || !(state.equalsText("Race") || state.equalsText("Finished"))) return;
  std::printf(" rivals");
  for (const char* name : {"+rybak", "+gnom", "+bosman"}) {
    Actor* rival = scene.named<Actor>(name);
    const auto* walk = rival ? static_cast<eSplineWalk*>(rival->findGadget(&eSplineWalk::typeInfo)) : nullptr;
    std::printf(" %.3f", walk ? double(walk->_parameter + float(walk->getLoopCount())) : -1.0);
  }
  if (const float record = theGame.getPersistentFloat(race->_floatID); record > 0 && record < eBonusBieg::kNoRecord)
    std::printf(" record %.0f", double(record));
}

// The hero's prints (those lying on the ground, the newest one's place),
// the step its emitter played last (the sample, whether its voice has
// started, the volume and pan the emitter computed, the ground's tag) and
// the board's ribbon ends.
void printMarks(Actor* hero) {
  if (const auto* prints = static_cast<eFootPrints*>(hero->findGadget(&eFootPrints::typeInfo))) {
    int32_t lying = 0;
    for (int32_t i = 0; i < prints->_prints.count; ++i) lying += prints->_prints[i]->getParent() != nullptr;
    std::printf(" prints %i", lying);
    if (lying > 0) {
      const int32_t ring = prints->_prints.count, newest = (prints->_nextPrint + ring - 1) % ring;
      const ePoint3& at = prints->_prints[newest]->getWorld().position;
      std::printf(" %.2f %.2f %.2f", double(at.x), double(at.y), double(at.z));
    }
  }
  if (const auto* emitter = eKindCast<eSndEmiter>(findNode(hero, eString("stepEmiter")));
      emitter && emitter->soundCount() > 0) {
    const eSound* sound = emitter->soundAt(emitter->soundCount() - 1);
    std::printf(" step %s %s %.3f %.3f tag %#x", sound->getSample()->getName().c_str(), sound->isStarted() ? "on" : "off",
                double(sound->getPanRecord().volume), double(sound->getPanRecord().pan), emitter->getMaterial());
  }
  if (const auto* marks = static_cast<eMarks*>(hero->findGadget(&eMarks::typeInfo));
      marks && marks->_alternatePos1 != marks->_alternatePos2)
    std::printf(" marks %.1f %.1f %.1f %.1f", double(marks->_alternatePos1.x), double(marks->_alternatePos1.y),
                double(marks->_alternatePos2.x), double(marks->_alternatePos2.y));
}

// While the flying helmet lifts the hero: the height it took off from, the
// helmet's ceiling over it and whether the hero may rise on; once the mode
// has placed the hero (before, its new place is the last flight's).
void printHelmet(Actor* hero) {
  auto* helmet = static_cast<eFlyingHelmetPhysics*>(hero->findGadget(&eFlyingHelmetPhysics::typeInfo));
  if (helmet && hero->isInState("Fly") && helmet->_newSRP.position == hero->getLocal().position)
    std::printf(" helmet %.2f %.0f %s", double(helmet->_acquiredZ), double(helmet->maxHeight),
                helmet->status(eString("canFlyUp"), nullptr) ? "up" : "ceiling");
}

// The runner's trail (copies shown) and read-outs (their lines' room), and
// the clock's ticks into its second: the time of day it shows follows the
// player's clock, so only what the game's ticks add is logged.
void printTrailAndClock(const FrameLogScene& scene) {
  if (Actor* runner = scene.named<Actor>("runner")) {
    if (const auto* trail = static_cast<eOMB*>(runner->findGadget(&eOMB::typeInfo)))
      std::printf(" trail %i", trail->_numSamples);
    // The read-out, then the writer declared after it (the last of its kind).
    for (const eTypeInfo* kind : {&eShowPosition::typeInfo, &eTextWriterFields2::typeInfo})
      if (const auto* lines = static_cast<eTextWriterFields2*>(runner->findGadget(kind)))
        std::printf(" %s %i", lines->getTypeInfo()->name, lines->_fieldLines[0] ? lines->_fieldLines[0]->capacity() : 0);
  }
  Actor* clock = scene.named<Actor>("snowClock");
  if (const auto* hands = clock ? static_cast<eRealTimeClock*>(clock->findGadget(&eRealTimeClock::typeInfo)) : nullptr)
    std::printf(" clock %.0f", std::fmod(hands->_time, 30.0));
  // The flake the keeper's curves fly, while it flies or hovers.
  Actor* keeper = scene.named<Actor>("snowFlakeKeeper");
  if (const auto* curves = keeper ? static_cast<eLisajoux*>(keeper->findGadget(&eLisajoux::typeInfo)) : nullptr;
      curves && curves->_instances.count > 0 && curves->_instances[0]->_active != 0)
    if (const auto* flake = eKindCast<eTransform>(curves->_instances[0]->_nodes[0].get())) {
      const ePoint3& at = flake->getWorld().position;
      std::printf(" flake %.2f %.2f %.2f", double(at.x), double(at.y), double(at.z));
    }
}

// The bell's cup on its ring, and in the frame the ring passes a key the
// stroke it started: the key's tick, the sample, whether its voice has
// started and the volume the emitter computed. (Under an input script the
// mix is pulled one frame at a time, so a stroke sounds for the same frames
// in every run.)
void printBell(const FrameLogScene& scene) {
  Actor* bell = scene.named<Actor>("snowBell");
  const auto* cup = bell ? eKindCast<eTransform>(findNode(bell, eString("bellCup"))) : nullptr;
  if (!cup) return;
  std::printf(" bell %.2f", double(cup->getWorld().position.z));
  const auto* emitter = eKindCast<eSndEmiter>(findNode(bell, eString("bellEmiter")));
  const eAnimState* ring = bell->newestState();
  if (!emitter || emitter->soundCount() == 0 || !ring) return;
  const eSound* sound = emitter->soundAt(emitter->soundCount() - 1);
  if (const eSoundKey* key = sound->getKey(); key && ring->pitt <= key->time && key->time < ring->citt)
    std::printf(" stroke %.0f %s %s %.3f", double(key->time), sound->getSample()->getName().c_str(),
                sound->isStarted() ? "on" : "off", double(sound->getPanRecord().volume));
}

}  // namespace

void printSnowLog(const FrameLogScene& scene) {
  if (!scene || !scene.named("boardSlope")) return;
  Actor* hero = scene.named<Actor>("$hero");
  if (const auto* history = hero ? static_cast<eHistory*>(hero->findGadget(&eHistory::typeInfo)) : nullptr) {
    const ePoint3& v = history->getVelocity();
    std::printf(" speed %.2f", double(std::hypot(v.x, v.y)));
  }
  if (hero) {
    printMarks(hero);
    printHelmet(hero);
    // The hero faces its -Y axis; the heading in degrees from +Y toward +X.
    const ePoint3 f = hero->getWorld().rotation.rotate(ePoint3(0, -1, 0));
    std::printf(" facing %.1f", double(std::atan2(f.x, f.y) * 180 / float(M_PI)));
  }
  std::printf(" camera %s", cameraMode(scene));
  printPathCamera(scene);
  if (const auto* master = scene.named<eGameCamera>("$observer");
      master && master->shakeTime() < eGameCamera::kShakeDuration)
    std::printf(" shake %.0f", double(master->shakeTime()));
  printRace(scene);
  printSky(scene);
  printTrailAndClock(scene);
  printBell(scene);
}
