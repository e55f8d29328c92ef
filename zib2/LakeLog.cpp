#include "zib2/LakeLog.h"

#include <cstdio>
#include <utility>

#include "anim/AnimState.h"
#include "audio/Emitter.h"
#include "game/camera/Binoculars.h"
#include "game/camera/CameraDeflector.h"
#include "game/camera/FollowCameraCtrl.h"
#include "game/camera/GameCamera.h"
#include "game/camera/SecondCameraTarget.h"
#include "game/camera/SplineHintFollowCameraCtrl.h"
#include "game/hero/History.h"
#include "game/hero/Swamp.h"
#include "game/hero/WhalePhysics.h"
#include "game/levelactors/Motorowki.h"
#include "jix/Actor.h"
#include "game/npc/FloatObject.h"
#include "particle/Caustic.h"
#include "particle/Rain.h"
#include "particle/Snow.h"
#include "particle/WaterCircles.h"
#include "particle/TorpedoMode.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "scene/actions.h"
#include "zib2/FrameLogScene.h"

namespace {

// The rain's live rings and splashes and the height of its newest ring;
// the flakes under water while shown (their visibility and the flakes
// placed in the last view);
// the float's height; the raft's place, speed and live ripple rings.
void logLakeWater(const FrameLogScene& scene) {
  // A load names every flakes system "Snow": they are found by class.
  if (const auto* rain = eKindCast<eRain>(scene.ofKind(&eRain::typeInfo))) {
    std::printf(" rain %i %i", rain->_activeRings.count, rain->_activeSplashes.count);
    if (rain->_activeRings.count > 0)
      std::printf(" %.2f", double(rain->_rings[rain->_activeRings[rain->_activeRings.count - 1]]->_local.position.z));
  }
  if (const eNode* underwater = scene.named("underwater"); underwater && underwater->hasFlag(NF_ENABLED))
    for (const auto& [name, type] : {std::pair{"bubbles", &eBubbleFlakes::typeInfo}, {"plankton", &ePlanktonFlakes::typeInfo}})
      if (const auto* flakes = eKindCast<eSnow>(scene.ofKind(type)))
        std::printf(" %s %.2f %i", name, double(flakes->_systemAlpha), flakes->_numParticles);
  if (const auto* floating = scene.named<Actor>("float"))
    std::printf(" float %.2f", double(floating->getWorld().position.z));
  if (Actor* raft = scene.named<Actor>("lakeRaft")) {
    const ePoint3 p = raft->getWorld().position;
    std::printf(" raft %.2f %.2f %.2f", double(p.x), double(p.y), double(p.z));
    if (const auto* drift = static_cast<eFloatCtrlObject*>(raft->findGadget(&eFloatCtrlObject::typeInfo)))
      std::printf(" %.2f", double(drift->_speed));
    if (const auto* ripples = static_cast<eWaterCircles*>(raft->findGadget(&eWaterCircles::typeInfo));
        ripples && ripples->_circlesGroup && ripples->_slot >= 0) {
      const eWaterCirclesPools::Slot& slot = ripples->_circlesGroup->_slots[ripples->_slot];
      std::printf(" ripples %i %i %i", slot.trail->_activeRings.count, slot.splashRings->_activeRings.count,
                  slot.waves->_activeRings.count);
    }
  }
}

// The subjective view while it is on or winding down (its time, the
// eye's distance factor, whether the hero shows), the binoculars' mask
// while enabled (its track's time and height on the screen) and the
// flier's place.
void logLakeViews(const FrameLogScene& scene, Actor* hero, eCameraCtrl2* follow) {
  if (const auto* camera = dynamic_cast<const eFollowCameraCtrl*>(follow); hero && camera && camera->_svTime > 0)
    std::printf(" subjective %.2f %.4f %s", double(camera->_svTime), double(camera->_distanceFactor),
                hero->hasFlag(NF_VISIBLE) ? "shown" : "hidden");
  if (const auto* binoculars = hero ? static_cast<eBinoculars*>(hero->findGadget(&eBinoculars::typeInfo)) : nullptr;
      binoculars && binoculars->_overlay && binoculars->_overlay->hasFlag(NF_ENABLED))
    if (const eAnimState* playing = binoculars->_overlay->newestState())
      std::printf(" binoculars %.2f %.2f", double(playing->time), double(binoculars->_overlay->getLocal().position.y));
  if (const auto* flier = scene.named<Actor>("flier")) {
    const ePoint3 p = flier->getLocal().position;
    std::printf(" flier %.2f %.2f %.2f", double(p.x), double(p.y), double(p.z));
  }
}

}  // namespace

void logLake(const FrameLogScene& scene, Actor* hero, eObserver* observer) {
  if (hero && hero->isInState("Boat"))
    if (const auto* boat = static_cast<eWhalePhysics*>(hero->findGadget(&eWhalePhysics::typeInfo)))
      std::printf(" boat %.2f", double(boat->_currMaxSpeed));
  if (hero && hero->isInState("SwampRide"))
    if (const auto* ride = static_cast<eSwampRidePhysics*>(hero->findGadget(&eSwampRidePhysics::typeInfo)))
      if (const auto* history = static_cast<eHistory*>(hero->findGadget(&eHistory::typeInfo)))
        std::printf(" swamp %.2f %.2f", double(ride->_speed), double(history->getVelocity().length()));
  if (Actor* keeper = scene.named<Actor>("bosman1")) {
    const int32_t depth = keeper->_activePath.count;
    const auto* race = static_cast<eMotorowki*>(keeper->findGadget(&eMotorowki::typeInfo));
    if (race && depth > 0 && !keeper->isInState("Moored")) {
      const eMotorowki::RaceTable& table = eMotorowki::race;
      std::printf(" race %s lap %i place %i time %.0f", keeper->_activePath.states[depth - 1]->_name.c_str(),
                  table.heroLap, eMotorowki::placeAt(float(table.heroLap) + table.heroParameter),
                  double(race->getRaceTime()));
    }
  }
  if (Actor* director = scene.named<Actor>("director")) {
    if (const auto* caustic = static_cast<eCaustic*>(director->findGadget(&eCaustic::typeInfo)))
      std::printf(" caustic %i", int32_t(caustic->_phase));
    if (const auto* torpedo = static_cast<eTorpedoMode*>(director->findGadget(&eTorpedoMode::typeInfo));
        torpedo && torpedo->_active)
      std::printf(" torpedo %.2f", double(torpedo->_phase));
  }
  // The bell's emitters: each one's newest sound, whether its voice has
  // started, and the volume and pan its emitter computed.
  if (Actor* bell = scene.named<Actor>("bell"))
    for (const char* name : {"boxEmiter", "dirEmiter"})
      if (const auto* emitter = eKindCast<eSndEmiter>(findNode(bell, eString(name))); emitter && emitter->soundCount() > 0) {
        const eSound* sound = emitter->soundAt(emitter->soundCount() - 1);
        std::printf(" %s %s %.3f %.3f", name, sound->isStarted() ? "on" : "off", double(sound->getPanRecord().volume),
                    double(sound->getPanRecord().pan));
      }
  if (scene) logLakeWater(scene);
  eGameCamera* master = eKindCast<eGameCamera>(observer);
  logLakeViews(scene, hero, master ? master->getFollowCtrl() : nullptr);
  if (!master || master->sourceCount() == 0) return;
  const eGameCamera::Source& newest = master->entry(master->sourceCount() - 1);
  // What the follow camera looks at when it is not the hero's own target,
  // the second targets it keeps in view, and a deflector's descent.
  if (const eCameraTarget* target = master->getFollowTarget())
    if (!target->isKindOf(&eFollowCameraCtrl::typeInfo)) std::printf(" target %s", target->getTypeInfo()->name);
  for (eObject* second : master->getSecondTargets())
    if (const auto* mark = eKindCast<eSecondCameraTarget>(second); mark && mark->_active)
      std::printf(" second %s", mark->getTypeInfo()->name);
  for (const eCameraDeflector* deflector : master->getDeflectors())
    if (deflector->_descentTime != eCameraDeflector::kIdle)
      std::printf(" deflect %.2f %.2f", double(deflector->_descentTime), double(deflector->_descentAmplitude));
  if (newest.camera)
    std::printf(" camera level %s", newest.camera->getName().c_str());
  else if (const auto* follow = dynamic_cast<const eObject*>(newest.follow)) {
    std::printf(" camera %s", follow->getTypeInfo()->name);
    // A spline-hint camera's target position and its follower's parameter.
    if (auto* hint = dynamic_cast<eSplineHintFollowCameraCtrl*>(newest.follow); hint && hint->_splineBase) {
      const ePoint3 point = hint->getTargetPos();
      std::printf(" hint %.2f %.2f %.2f %.2f", double(point.x), double(point.y), double(point.z),
                  double(hint->_splineBase->_parameter));
    }
  }
}
