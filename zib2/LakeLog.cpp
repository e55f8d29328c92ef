#include "zib2/LakeLog.h"

#include <cstdio>

#include "audio/Emitter.h"
#include "game/camera/CameraDeflector.h"
#include "game/camera/FollowCameraCtrl.h"
#include "game/camera/GameCamera.h"
#include "game/camera/SecondCameraTarget.h"
#include "game/hero/History.h"
#include "game/hero/Swamp.h"
#include "game/hero/WhalePhysics.h"
#include "game/levelactors/Motorowki.h"
#include "jix/Actor.h"
#include "particle/Caustic.h"
#include "particle/TorpedoMode.h"
#include "scene/Scene.h"
#include "scene/actions.h"

void logLake(eScene* scene, Actor* hero, eObserver* observer) {
  if (hero && hero->isInState("Boat"))
    if (const auto* boat = static_cast<eWhalePhysics*>(hero->findGadget(&eWhalePhysics::typeInfo)))
      std::printf(" boat %.2f", double(boat->_currMaxSpeed));
  if (hero && hero->isInState("SwampRide"))
    if (const auto* ride = static_cast<eSwampRidePhysics*>(hero->findGadget(&eSwampRidePhysics::typeInfo)))
      if (const auto* history = static_cast<eHistory*>(hero->findGadget(&eHistory::typeInfo)))
        std::printf(" swamp %.2f %.2f", double(ride->_speed), double(history->getVelocity().length()));
  if (Actor* keeper = scene ? eKindCast<Actor>(scene->findNodeByName(eString("bosman1"))) : nullptr) {
    const int32_t depth = keeper->_activePath.count;
    const auto* race = static_cast<eMotorowki*>(keeper->findGadget(&eMotorowki::typeInfo));
    if (race && depth > 0 && !keeper->isInState("Moored")) {
      const eMotorowki::RaceTable& table = eMotorowki::race;
      std::printf(" race %s lap %i place %i time %.0f", keeper->_activePath.states[depth - 1]->_name.c_str(),
                  table.heroLap, eMotorowki::placeAt(float(table.heroLap) + table.heroParameter),
                  double(race->getRaceTime()));
    }
  }
  if (Actor* director = scene ? eKindCast<Actor>(scene->findNodeByName(eString("director"))) : nullptr) {
    if (const auto* caustic = static_cast<eCaustic*>(director->findGadget(&eCaustic::typeInfo)))
      std::printf(" caustic %i", int32_t(caustic->_phase));
    if (const auto* torpedo = static_cast<eTorpedoMode*>(director->findGadget(&eTorpedoMode::typeInfo));
        torpedo && torpedo->_active)
      std::printf(" torpedo %.2f", double(torpedo->_phase));
  }
  // The bell's emitters: each one's newest sound, whether its voice has
  // started, and the volume and pan its emitter computed.
  if (Actor* bell = scene ? eKindCast<Actor>(scene->findNodeByName(eString("bell"))) : nullptr)
    for (const char* name : {"boxEmiter", "dirEmiter"})
      if (const auto* emitter = eKindCast<eSndEmiter>(findNode(bell, eString(name))); emitter && emitter->soundCount() > 0) {
        const eSound* sound = emitter->soundAt(emitter->soundCount() - 1);
        std::printf(" %s %s %.3f %.3f", name, sound->isStarted() ? "on" : "off", double(sound->getPanRecord().volume),
                    double(sound->getPanRecord().pan));
      }
  eGameCamera* master = eKindCast<eGameCamera>(observer);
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
  else if (const auto* follow = dynamic_cast<const eObject*>(newest.follow))
    std::printf(" camera %s", follow->getTypeInfo()->name);
}
