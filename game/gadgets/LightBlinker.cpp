/*
 * Drives the colours of the lights found in the owner's lighting environments. begin walks the
 * owner's subtree with eEnviromentTraverse, which calls addLight for each light and stores its
 * starting colours in six channels. The dispatcher turns script messages into blendChannel,
 * restoreInitial and blink, which only retarget channels or arm the blink timer. update is the one
 * place that writes the lights, from the channels' current values and the blink factor. Messages
 * sent before begin act on an empty record list and change nothing.
 */
#include "game/gadgets/LightBlinker.h"

#include <cmath>

#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "render/Environment.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"

// Registers the class under Gadget, with dispatcher as its message handler.
E_DEFINE_CLASS(eLightBlinker, "eLightBlinker", 0x12344321, &Gadget::typeInfo, plain, eLightBlinker::dispatcher)

int32_t eEnviromentTraverse::action(eNode* node) {
  // Only environment nodes add lights; other node kinds are passed over, and empty slots in an
  // environment's light list are skipped.
  if (eEnvironment* environment = eKindCast<eEnvironment>(node))
    for (eLight* light : environment->_lights)
      if (light) _blinker->addLight(light);
  return TR_CONTINUE;
}

int32_t eLightBlinker::dispatcher(eObject* object, eMsg* message) {
  using T = eLightBlinker;
  // Index 0, 1, 2 is red, green, blue; the loop below passes that index straight to blendChannel,
  // so this order fixes which colour part each message moves.
  static const char* const kBlends[3] = {"blendR", "blendG", "blendB"};
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("restoreInitial", &eFloat::typeInfo);
    for (const char* name : kBlends) e->enumMessage(name, &eFloatPair::typeInfo);
    e->enumMessage("blink", &eFloat::typeInfo);
    e->enumFloatField("periodSpeed", eField<&T::_periodSpeed>(), 1);
    e->enumFloatField("initialPeriod", eField<&T::_initialPeriod>(), 1);
    return noHandler(object, message);
  }
  T* self = static_cast<T*>(object);
  if (!self) return noHandler(object, message);
  // A blend message needs an eFloatPair of target value then blend time; a missing or wrongly
  // typed argument leaves the message unhandled.
  for (int32_t channel = 0; channel < 3; ++channel) {
    if (!message->is(kBlends[channel])) continue;
    const eFloatPair* pair = eKindCast<eFloatPair>(refMsgObject(message));
    if (!pair) return noHandler(object, message);
    self->blendChannel(channel, pair->_first, pair->_second);
    return 1;
  }
  // Both messages take one float (a blend time or a blink duration), so they share one argument
  // check.
  const bool restore = message->is("restoreInitial");
  if (restore || message->is("blink")) {
    const float* value = refMsgFloat(message);
    if (!value) return noHandler(object, message);
    if (restore)
      self->restoreInitial(*value);
    else
      self->blink(*value);
    return 1;
  }
  return noHandler(object, message);
}

void eLightBlinker::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Clearing first keeps a repeated begin from recording each light twice.
  _records.clear();
  eEnviromentTraverse collect(this);
  actor->traverse(&collect);
  // A negative time left means no blink is running; update blinks only while it is above 0.
  _blinkTimeLeft = -1;
  _frequency = _initialPeriod;
}

void eLightBlinker::addLight(eLight* light) {
  eLightRecord r;
  r.light = light;
  r.initialAmbient = light->_ambient;
  r.initialDiffuse = light->_diffuse;
  r.ambientR.set(r.initialAmbient.x);
  r.ambientG.set(r.initialAmbient.y);
  r.ambientB.set(r.initialAmbient.z);
  r.diffuseR.set(r.initialDiffuse.x);
  r.diffuseG.set(r.initialDiffuse.y);
  r.diffuseB.set(r.initialDiffuse.z);
  _records.append(r);
}

void eLightBlinker::restart() {
  _blinkTimeLeft = -1;
  _frequency = _initialPeriod;
  eScene* scene = eScene::getCurrent();
  for (eLightRecord& r : _records) {
    // The two arrays line up by index, so entry i of each pairs a channel with the component it
    // started from.
    FloatValue* channels[6] = {&r.ambientR, &r.ambientG, &r.ambientB, &r.diffuseR, &r.diffuseG, &r.diffuseB};
    const float initial[6] = {r.initialAmbient.x, r.initialAmbient.y, r.initialAmbient.z,
                              r.initialDiffuse.x, r.initialDiffuse.y, r.initialDiffuse.z};
    for (int32_t i = 0; i < 6; ++i) {
      channels[i]->setClock(scene);
      channels[i]->set(initial[i]);
    }
  }
}

void eLightBlinker::blendChannel(int32_t channel, float value, float time) {
  for (eLightRecord& r : _records) {
    FloatValue* ambient[3] = {&r.ambientR, &r.ambientG, &r.ambientB};
    FloatValue* diffuse[3] = {&r.diffuseR, &r.diffuseG, &r.diffuseB};
    // channel must be 0, 1 or 2 to stay inside these arrays; the dispatcher only passes its loop
    // index.
    ambient[channel]->blendTo(value, time);
    diffuse[channel]->blendTo(value, time);
  }
}

void eLightBlinker::restoreInitial(float time) {
  for (eLightRecord& r : _records) {
    r.ambientR.blendTo(r.initialAmbient.x, time);
    r.ambientG.blendTo(r.initialAmbient.y, time);
    r.ambientB.blendTo(r.initialAmbient.z, time);
    r.diffuseR.blendTo(r.initialDiffuse.x, time);
    r.diffuseG.blendTo(r.initialDiffuse.y, time);
    r.diffuseB.blendTo(r.initialDiffuse.z, time);
  }
}

void eLightBlinker::blink(float duration) {
  _frequency = _initialPeriod;
  _blinkTimeLeft = duration;
}

void eLightBlinker::update(eAnimate&) {
  // Timed by the scene's own player, the clock the channels blend on, not
  // by the actor's.
  eScene* scene = eScene::getCurrent();
  const float step = scene ? scene->_lastStep : 0;
  const float time = scene ? scene->_time : 0;
  if (_blinkTimeLeft > 0) {
    // Example: initialPeriod 1, periodSpeed 1 and a step of 1 give frequency 11 after ten frames;
    // a negative periodSpeed stops at 1.
    _frequency += _periodSpeed * step;
    if (_frequency < 1) _frequency = 1;
    // At frequency 1 one cycle spans 30 units of scene time, so time 15 gives sin(pi) = 0; without
    // a scene, time stays 0 and the factor is 0 throughout.
    _blinkFactor = std::sin(_frequency * 2 * 3.1415927f * time / 30);
    _blinkTimeLeft -= step;
  } else {
    _blinkFactor = 1;
  }
  for (eLightRecord& r : _records) {
    r.light->_diffuse = ePoint4(_blinkFactor * r.diffuseR.value(), r.diffuseG.value(), r.diffuseB.value(), 1);
    r.light->_ambient = ePoint4(_blinkFactor * r.ambientR.value(), r.ambientG.value(), r.ambientB.value(), 1);
  }
}
