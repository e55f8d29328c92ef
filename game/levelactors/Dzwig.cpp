/*
 * Drives a two-axis arm from the pad stick. In fixed half-tick steps with inertia it offsets two
 * named transforms of the actor through extra position controllers, and two sound callbacks follow
 * each axis's share of full speed. A treasure count rises on "addCoins" and is counted down after
 * "countMoney"; each change is told to the scene's "UserInterfaceGadget" as "setSkarbs". begin
 * needs both transforms and an ePadGadget in the state. "start" plays the two looping voices and
 * enables the arm, and update runs either the countdown or the arm steps, never both.
 */
#include "game/levelactors/Dzwig.h"

#include <algorithm>
#include <cmath>

#include "anim/Animate.h"
#include "anim/ExtraCtrl.h"
#include "app/PadGadget.h"
#include "audio/SoundDevice.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eDzwigSoundCallback, "eDzwigSoundCallback", 0x09983556, &eSoundCallback::typeInfo, zeroFilled,
               noHandler)
E_DEFINE_CLASS(eDzwig, "eDzwig", 0x3BB66553, &Gadget::typeInfo, plain, eDzwig::dispatcher)

namespace {

// The arm moves in fixed steps of half a tick; a long frame runs at most
// 16 of them.
constexpr float kArmStep = 0.5f;
constexpr float kMaxStepTime = 8;
// Share of the stick's speed taken in per step.
constexpr float kInertia = 0.92f;
// The countdown: its timer runs 1.5 a tick, each whole unit is 10 steps,
// and one treasure goes per 50 steps hit exactly.
constexpr float kCountRate = 1.5f;
constexpr int32_t kCountStep = 10;
constexpr int32_t kStepsPerTreasure = 50;
// The sounds' loudness and pitch scales of the two axes.
constexpr float kVolumeScale = 0.35f;
constexpr float kBoostX = 1.4f;
constexpr float kPitchScaleX = 0.8f;
constexpr float kPitchScaleY = 0.7f;

// The share of full speed, 0 for an axis that cannot move.
float speedShare(float v, float speed) { return speed != 0 ? std::fabs(v / speed) : 0; }

}  // namespace

// Eases volume and pitch 10% of the way to their targets per call: from 0 toward 1 that is 0.1,
// 0.19, 0.271.
bool eDzwigSoundCallback::update(eSound* sound, eAnimate*, float, float) {
  if (_currentVolume != _targetVolume) {
    _currentVolume = 0.9f * _currentVolume + 0.1f * _targetVolume;
    sound->setVolume(kVolumeScale * _currentVolume);
  }
  if (_currentPitch != _targetPitch) {
    _currentPitch = 0.9f * _currentPitch + 0.1f * _targetPitch;
    sound->setPitch(_currentPitch * _pitchScale);
  }
  return true;
}

int32_t eDzwig::dispatcher(eObject* object, eMsg* message) {
  using T = eDzwig;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("xRange", eField<&T::_xRange>(), 0);
    e->enumFloatField("yRange", eField<&T::_yRange>(), 0);
    e->enumFloatField("xSpeed", eField<&T::_xSpeed>(), 4);
    e->enumFloatField("ySpeed", eField<&T::_ySpeed>(), 4);
    e->enumStringField("dirXTransform", eField<&T::_dirXTransform>(), "dirX");
    e->enumStringField("dirYTransform", eField<&T::_dirYTransform>(), "dirY");
    e->enumMessage("start", nullptr);
    e->enumMessage("addCoins", &eFloat::typeInfo);
    e->enumMessage("countMoney", nullptr);
    e->enumEvent("perfect", nullptr);
    return noHandler(object, message);
  }
  eDzwig* self = static_cast<eDzwig*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("start")) {
    // A second start replaces the voices: the old loops would play on for good.
    self->stopVoices();
    // With no ambient emitter there are no voices, yet the arm still starts.
    if (self->_emitter) {
      self->_voiceX = self->_emitter->playWithCallback(self->_sample, self->_soundX);
      self->_voiceY = self->_emitter->playWithCallback(self->_sample, self->_soundY);
    }
    self->_started = true;
    // A "start" during the countdown ends it.
    self->_counting = false;
  } else if (message->is("addCoins")) {
    self->addCoin();
  } else if (message->is("countMoney")) {
    self->_counting = true;
    // The countdown begins from a whole timer; _countSteps keeps its value from before.
    self->_countTimer = 0;
  } else if (message->is("setDirXTransform") || message->is("setDirYTransform")) {
    eTransform* node = eKindCast<eTransform>(refMsgObject(message));
    if (!node) return noHandler(object, message);
    (message->is("setDirXTransform") ? self->_nodeX : self->_nodeY) = node;
  } else if (message->is("getItemToCollectTypeTo")) {
    eIntMsg* query = eKindCast<eIntMsg>(message);
    if (!query) return noHandler(object, message);
    // Answers the query by writing kItemToCollect into the int message.
    query->_arg = kItemToCollect;
  } else {
    return noHandler(object, message);
  }
  return 1;
}

// Looks the transform up by name among the actor's nodes and raises the gadget error when it is
// missing or not an eTransform. The attached controller has scale mode off.
eExtraPosMultiCtrl* eDzwig::bindAxis(Actor* actor, const eString& name, eRef<eTransform>& node) {
  node = eKindCast<eTransform>(actor->findNodeByName(name));
  if (!node) error("no transform named : '%s' in actor : '%s'", name.c_str(), actor->getName().c_str());
  eExtraPosMultiCtrl* ctrl = attachExtraPosCtrl(node);
  ctrl->setScaleMode(false);
  return ctrl;
}

void eDzwig::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::getCurrent();
  _ui = scene ? findNode(scene, eString("UserInterfaceGadget")) : nullptr;
  _ctrlX = bindAxis(actor, _dirXTransform, _nodeX);
  _ctrlY = bindAxis(actor, _dirYTransform, _nodeY);
  _pad = static_cast<ePadGadget*>(findGadgetInState(state, &ePadGadget::typeInfo));
  if (!_pad) error("'%s' needs ePadGadget!", getTypeInfo()->name);
  _emitter = scene ? eKindCast<eSndEmiter>(getSceneAmbientSoundEmitter(scene)) : nullptr;
  // Sample and callbacks are made anew on each begin; end drops the callbacks.
  _sample = eAudio::getSample(kArmSample);
  _soundX = new eDzwigSoundCallback;
  _soundY = new eDzwigSoundCallback;
}

eDzwig::~eDzwig() { stopVoices(); }

void eDzwig::stopVoices() {
  for (eRef<eSound>* voice : {&_voiceX, &_voiceY}) {
    if (!*voice) continue;
    (*voice)->stop();
    // A stopped loop would start again: the emitter drops a killed one.
    (*voice)->kill();
    *voice = nullptr;
  }
}

void eDzwig::end(Actor* actor, State* state) {
  Gadget::end(actor, state);
  stopVoices();
  _soundX = nullptr;
  _soundY = nullptr;
}

void eDzwig::tellUI(const char* name, const float* value) {
  if (!_ui) return;
  // A null value sends a plain message, as "hideUI" does.
  const eRef<eMsg> message = value ? new eFloatMsg(eString(name), *value) : new eMsg(eString(name));
  send(_ui, message);
}

void eDzwig::addCoin() {
  // The count rises even without a UI, but "perfect" is then never sent.
  _treasures += 1;
  if (!_ui) return;
  tellUI("setSkarbs", &_treasures);
  // Every coin at or past kPerfectCount sends "perfect" again.
  if (_treasures >= kPerfectCount && _owner) {
    const eRef<eMsg> perfect = new eMsg(eString("perfect"));
    send(_owner, perfect);
  }
}

void eDzwig::countDown(float timer) {
  // Example: a timer of 2.3 adds 20 steps and keeps 0.3. From 40 steps, adding 10 reaches 50 and
  // takes a treasure, while adding 20 reaches 60 and takes none.
  const float whole = std::floor(timer);
  _countSteps += kCountStep * int32_t(whole);
  _countTimer = timer - whole;
  // Only a multiple hit exactly takes a treasure: a long frame may step over one.
  if (_countSteps % kStepsPerTreasure != 0) return;
  _treasures -= 1;
  tellUI("setSkarbs", &_treasures);
  if (_treasures <= 0) {
    // At zero the countdown ends, and the next update returns to arm steps if "start" was given.
    tellUI("hideUI");
    _counting = false;
  }
}

void eDzwig::moveArm() {
  const ePoint3 stick = _pad ? _pad->getStick() : ePoint3();
  // Inertia example: full stick with speed 4 gives 0.32, then 0.6144, tending to 4.
  _vx = kInertia * _vx + (1 - kInertia) * stick.x * _xSpeed;
  _vy = kInertia * _vy + (1 - kInertia) * stick.y * _ySpeed;
  // The x velocity is subtracted. A range of 0 pins the axis at 0.
  _x = clamp(_x - _vx, -_xRange / 2, _xRange / 2);
  _y = clamp(_y + _vy, -_yRange / 2, _yRange / 2);
  // The Y node carries the claw's x, the X node its y.
  _ctrlY->setOffset(0, _x, 0);
  _ctrlX->setOffset(_y, 0, 0);
  // The 1.4 boost brings the X sound to 1 at about 0.71 of full speed.
  _soundX->setValue(clamp(speedShare(_vx, _xSpeed) * kBoostX, 0, 1));
  _soundX->_pitchScale = kPitchScaleX;
  _soundY->setValue(clamp(speedShare(_vy, _ySpeed), 0, 1));
  _soundY->_pitchScale = kPitchScaleY;
}

void eDzwig::update(eAnimate& player) {
  const float dt = player._lastStep;
  // The timer also grows outside the countdown; "countMoney" sets it back to 0.
  _countTimer += kCountRate * dt;
  if (_counting) {
    if (_ui && _countTimer > 1) countDown(_countTimer);
    return;
  }
  // Example: a dt of 1 runs two steps, while a dt of 20 is capped at 8 and runs 16.
  _stepTimer = std::min(_stepTimer + dt, kMaxStepTime);
  while (_started && _stepTimer >= kArmStep && _ctrlX) {
    moveArm();
    _stepTimer -= kArmStep;
  }
}

// Voices keep playing; only their sound values go to 0.
void eDzwig::restart() {
  _counting = _started = false;
  _treasures = 0;
  _countSteps = 0;
  _x = _y = _vx = _vy = 0;
  if (_soundX) _soundX->setValue(0);
  if (_soundY) _soundY->setValue(0);
  _stepTimer = 0;
  if (_ctrlX) _ctrlX->setOffset(0, 0, 0);
  if (_ctrlY) _ctrlY->setOffset(0, 0, 0);
}
