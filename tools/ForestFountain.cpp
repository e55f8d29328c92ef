#include "tools/ForestFountain.h"

#include "jix/Actor.h"
#include "particle/ParticleEmiter.h"
#include "particle/ParticleSet.h"
#include "render/Bitmap.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "tools/DemoEffects.h"
#include "tools/DemoMedia.h"
#include "tools/ForestParts.h"

namespace demo {
namespace {

// Both effects loop and wait, stopped, until the script plays them.
void waitForPlay(eParticleEmiter* emitter, eParticleSet* set) {
  emitter->_ctrl._loop = true;
  emitter->setStopped(true);
  emitter->setConeAngle(20);
  emitter->setAzimuthRange(360);
  set->resetParticles(false);
  set->bakeControllers();
}

// The spray: drops thrown up from a line 80 long across the basin, two a
// tick, white turning blue as they slow and shrink.
void addSpray(Actor* fountain, eBitmap* dot) {
  eLineEmiter* spray = new eLineEmiter;
  spray->setName(eString("spray"));
  spray->setLength(80);
  fountain->attachChild(spray, -1);
  eParticleSet* set = addSet(spray, dot, 2, 80, 40, true);
  colours(set, ePoint3(1, 1, 1), ePoint3(0.2f, 0.5f, 1));
  line(set->_colorCtrl->_alphaCurve, 1, 0);
  line(set->_posCtrl->_travelCurve, 4, 1);
  line(set->_posCtrl->_riseCurve, 0, 0);
  line(set->_posCtrl->_sizeCurve, 10, 4);
  waitForPlay(spray, set);
}

// The mist: pale green puffs leaving a ball of 40 outward, one a tick.
void addMist(Actor* fountain, eBitmap* dot) {
  eSphereEmiter* mist = new eSphereEmiter;
  mist->setName(eString("mist"));
  mist->setRadius(40);
  mist->setInward(false);
  fountain->attachChild(mist, -1);
  eParticleSet* set = addSet(mist, dot, 1, 40, 30, true);
  colours(set, ePoint3(0.7f, 1, 0.8f), ePoint3(0.3f, 0.6f, 0.4f));
  line(set->_colorCtrl->_alphaCurve, 0.8f, 0);
  line(set->_posCtrl->_travelCurve, 1, 0);
  line(set->_posCtrl->_riseCurve, 0, 0);
  line(set->_posCtrl->_sizeCurve, 14, 20);
  waitForPlay(mist, set);
}

}  // namespace

bool writeFountain(const std::string& folder) {
  eKeepCurrentScene keep;
  const eRef<Actor> fountain = plainActor("fountain", rgb(120, 120, 130), ePoint3(45, 45, 8));
  const eRef<eBitmap> dot = asWritten(kDotPicture, dotPicture().get());
  addSpray(fountain.get(), dot.get());
  addMist(fountain.get(), dot.get());
  return writeCharacter(folder, "fountain", fountain.get());
}

void addFountain(eGroup* parent) {
  placeProxy(parent, "fountain", "scripts/fountain.def", eProxy::OBJECT,
             ePoint3(kFountainAt[0], kFountainAt[1], kForestFloor));
}

}  // namespace demo
