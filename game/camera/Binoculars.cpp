/*
 * Runs the binocular overlay's life as a gadget. begin loads the pivot and attaches it, end
 * detaches it, and show and retract set the play direction. update pauses playback once time
 * leaves the track's interval, and hide clears the flags, so the next show starts again from frame
 * 0.
 */
#include "game/camera/Binoculars.h"

#include "anim/AnimState.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Exception.h"
#include "hud/Ortho2D.h"
#include "scene/Cache.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "scene/actions.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eBinoculars, "eBinoculars", 0xCA3E7A44, &Gadget::typeInfo, plain, eBinoculars::dispatcher)

int32_t eBinoculars::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message))
    e->enumStringField("name", eField<&eBinoculars::name>(), "binoculars");
  return noHandler(object, message);
}

void eBinoculars::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  const eString file = name + ".ar";
  eRef<eRefCounter> loaded;
  try {
    // A private copy lets this gadget rename the overlay and set its flags without touching other
    // users of the cached file. A missing file is only caught here, and the null check below then
    // reports it.
    loaded = Cache::getPrivate(file, loadSceneArchive);
  } catch (const eFileNotFoundException&) {
  }
  if (!loaded) error("no target.");
  _overlay = eKindCast<ePivot>(loaded.get());
  if (!_overlay) error("%s is not an ePivot.", file.c_str());
  turnCollisionOff(_overlay, false);
  eGroup* layer = findFirstOrtho2D(eScene::getCurrent());
  if (!layer) error("eOrtho2D required.");
  if (_overlay->_tracks.count < 1) error("One anim track required.");
  layer->attachChild(_overlay, -1);
  _overlay->setName(_name);
  makeMaterialsTwoSided(_overlay);
}

void eBinoculars::end(Actor* actor, State* state) {
  if (_overlay) _overlay->detachFromParent();
  // With the reference cleared, update, show, retract and hide do nothing until the next begin.
  _overlay = nullptr;
  Gadget::end(actor, state);
}

void eBinoculars::update(eAnimate&) {
  if (!_overlay) return;
  const eAnimState* playing = _overlay->newestState();
  if (!playing) return;
  const float length = playing->_interval[1] - playing->_interval[0];
  // Example: an interval of [0, 2] pauses at time 2.1 going forward or at -0.1 going backward, so
  // the overlay rests fully open or fully closed.
  if (playing->time >= length || playing->time < 0) _overlay->pauseAnimation();
}

void eBinoculars::show() {
  if (!_overlay) return;
  // An overlay still enabled, say halfway through a retract, resumes from its current time; a
  // hidden one starts over at time 0.
  if (_overlay->getFlags() & NF_ENABLED)
    _overlay->resumeAnimation();
  else
    _overlay->play(0, 0, 0);
  _overlay->setFlags(_overlay->getFlags() | NF_ENABLED | NF_UPDATED | NF_VISIBLE);
  _overlay->setRate(1, 0);
}

void eBinoculars::retract() {
  if (!_overlay) return;
  // Playing backward from the current time continues until update sees time below zero and pauses
  // it.
  _overlay->setRate(-1, 0);
  _overlay->resumeAnimation();
}

void eBinoculars::hide() {
  // Clearing NF_ENABLED makes the next show take the play-from-start branch.
  if (_overlay) _overlay->setFlags(_overlay->getFlags() & ~(NF_ENABLED | NF_INIT_ENABLED | NF_VISIBLE | NF_UPDATED));
}
