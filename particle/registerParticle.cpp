// Registration of the visual effects' classes, in class-table order; the
// fader takes the game flow's fade seam, the emitters the hero's effects
// seam, the particle manager the frame log's sparks, and the static gadgets
// join the pool last.
#include "core/lang/TypeInfo.h"
#include "hud/FadeSpriteHooks.h"
#include "jix/Actor.h"
#include "particle/ActorUtils.h"
#include "particle/Caustic.h"
#include "particle/Depthless.h"
#include "particle/Electricity.h"
#include "particle/FSOp.h"
#include "particle/FootPrints.h"
#include "particle/GlobalCtrl.h"
#include "game/hero/EffectsSeam.h"
#include "particle/LinearCtrl.h"
#include "particle/Lisajoux.h"
#include "particle/Marks.h"
#include "particle/MotionTrail.h"
#include "particle/ParticleCtrlGadget.h"
#include "particle/ParticleCtrls.h"
#include "particle/ParticleEmiter.h"
#include "particle/ParticleGeometry.h"
#include "particle/ParticleLibrary.h"
#include "particle/ParticleManager.h"
#include "particle/ParticleSet.h"
#include "particle/Rain.h"
#include "particle/RealTimeClock.h"
#include "particle/SkyManager.h"
#include "particle/Snow.h"
#include "particle/TorpedoMode.h"
#include "particle/WaterCircles.h"
#include "zib2/game/FrameLogHooks.h"

// Registers the type info of each class listed with Object, one call per class, then fills the
// effects, fade and frame-log hook tables with lambdas that cast to this module's types, and ends
// with the ribbon hooks and the particle library link.
void registerParticleClasses() {
  Object::registerTypeInfo(&e3fCtrl::typeInfo);
  Object::registerTypeInfo(&eAnimNotyfier::typeInfo);
  Object::registerTypeInfo(&eAskXRefAboutFrame::typeInfo);
  Object::registerTypeInfo(&eBubbleFlakes::typeInfo);
  Object::registerTypeInfo(&eCaustic::typeInfo);
  Object::registerTypeInfo(&eCollisionCtrl::typeInfo);
  Object::registerTypeInfo(&eColorCtrl::typeInfo);
  Object::registerTypeInfo(&eDepthless::typeInfo);
  Object::registerTypeInfo(&eDisableGeo::typeInfo);
  Object::registerTypeInfo(&eElectricity::typeInfo);
  Object::registerTypeInfo(&eElectricityModyfier::typeInfo);
  Object::registerTypeInfo(&eFootPrints::typeInfo);
  Object::registerTypeInfo(&eForrestFlakes::typeInfo);
  Object::registerTypeInfo(&eFSMB::typeInfo);
  Object::registerTypeInfo(&eFSOp::typeInfo);
  Object::registerTypeInfo(&eFSSprite::typeInfo);
  Object::registerTypeInfo(&eGlobalCtrl::typeInfo);
  Object::registerTypeInfo(&eIceCubeMarks::typeInfo);
  Object::registerTypeInfo(&eLavaFlakes::typeInfo);
  Object::registerTypeInfo(&eLinearCtrl::typeInfo);
  Object::registerTypeInfo(&eLineEmiter::typeInfo);
  Object::registerTypeInfo(&eLisajoux::typeInfo);
  Object::registerTypeInfo(&eMarkModifier::typeInfo);
  Object::registerTypeInfo(&eMarks::typeInfo);
  Object::registerTypeInfo(&eOMB::typeInfo);
  Object::registerTypeInfo(&eOscilationCtrl::typeInfo);
  Object::registerTypeInfo(&eParticleCtrl::typeInfo);
  Object::registerTypeInfo(&eParticleEmiter::typeInfo);
  Object::registerTypeInfo(&eParticleGeometry::typeInfo);
  Object::registerTypeInfo(&eParticleManager::typeInfo);
  Object::registerTypeInfo(&eParticleSet::typeInfo);
  Object::registerTypeInfo(&ePlaneEmiter::typeInfo);
  Object::registerTypeInfo(&ePlanktonFlakes::typeInfo);
  Object::registerTypeInfo(&ePointEmiter::typeInfo);
  Object::registerTypeInfo(&ePosCtrl::typeInfo);
  Object::registerTypeInfo(&eRain::typeInfo);
  Object::registerTypeInfo(&eRainSoundCallback::typeInfo);
  Object::registerTypeInfo(&eRealTimeClock::typeInfo);
  Object::registerTypeInfo(&eRotCtrl::typeInfo);
  Object::registerTypeInfo(&eSkyManager::typeInfo);
  Object::registerTypeInfo(&eSnow::typeInfo);
  Object::registerTypeInfo(&eSphereEmiter::typeInfo);
  Object::registerTypeInfo(&eTorpedoMode::typeInfo);
  Object::registerTypeInfo(&eVisibilityCtrl::typeInfo);
  Object::registerTypeInfo(&eWaterCircles::typeInfo);
  // Movement code dims, shrinks, starts and lets run out the emitters that
  // scripts hand it; the hero's registration only sees groups of this class.
  theEffectsHooks.setEmitterAlphaFactor = [](eGroup* emitter, float factor) {
    // The factor goes to the emitter's global controller, reached through getGlobalCtrl, not to
    // the emitter itself; the size hook below does the same.
    static_cast<eParticleEmiter*>(emitter)->getGlobalCtrl()->setAlphaFactor(factor);
  };
  theEffectsHooks.setEmitterSizeFactor = [](eGroup* emitter, float factor) {
    static_cast<eParticleEmiter*>(emitter)->getGlobalCtrl()->setSizeFactor(factor);
  };
  // Starting and finishing emission go straight to the emitter, with no controller in between.
  theEffectsHooks.startEmit = [](eGroup* emitter) { static_cast<eParticleEmiter*>(emitter)->startEmit(); };
  theEffectsHooks.finishEmit = [](eGroup* emitter) { static_cast<eParticleEmiter*>(emitter)->finishEmit(); };
  // Game flow's fades are drawn by the static fader: black, at the alpha it
  // sets each frame, between its begin and end.
  theFadeSpriteHooks.begin = [] {
    // Begin is called with no actor and no state, and the black colour is written after it
    // returns, so each fade starts from black.
    theFSSprite()->begin(nullptr, nullptr);
    theFSSprite()->_color = ePoint3(0, 0, 0);
  };
  theFadeSpriteHooks.end = [] { theFSSprite()->end(nullptr, nullptr); };
  // Alpha goes through the _alpha member's set call, while hidden is a plain field written
  // directly.
  theFadeSpriteHooks.setAlpha = [](float alpha) { theFSSprite()->_alpha.set(alpha); };
  theFadeSpriteHooks.setHidden = [](bool hidden) { theFSSprite()->_hidden = hidden; };
  theFrameLogHooks.sparks = [](Actor* actor, int32_t* live, const eTransform** last) {
    const auto* sparks = static_cast<eParticleManager*>(actor->findGadget(&eParticleManager::typeInfo));
    // False when the actor has no particle manager gadget, leaving live and last untouched, so the
    // caller gets no spark figures.
    if (!sparks) return false;
    *live = 0;
    // Live sparks are the sum of _numParticles over those children of each emitter copy that cast
    // to eParticleSet; other children add nothing.
    for (const eRef<eParticleEmiter>& copy : sparks->_emitters)
      for (int32_t i = 0; i < copy->childCount(); ++i)
        if (const eParticleSet* set = eKindCast<eParticleSet>(copy->childAt(i))) *live += set->_numParticles;
    const int32_t count = sparks->_transforms.count;
    *last = count > 0 ? sparks->_transforms[(sparks->_next + count - 1) % count].get() : nullptr;
    // True even when no set holds particles, since zero is a valid count.
    return true;
  };
  // The ribbon hooks and the particle library link come after every class above is registered.
  installRibbonHooks();
  linkParticleLibrary();
}
