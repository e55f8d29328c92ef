/*
 * Drives a talking head from a voice line. say starts the sound and takes its speech sample.
 * update then walks the sample's envelope two entries per tick, smooths the loudness, picks random
 * head swings and turns up to two bones through their extra-rotation controllers. There are three
 * ways to the "finishSpeaking" event: no sample (at the next update), the end of the envelope, or
 * a stop delay counted down by update. begin must have run first, so that the bone controllers
 * exist.
 */
#include "hud/Speaking.h"

#include <cmath>
#include <iostream>

#include "anim/Animate.h"
#include "anim/ExtraCtrl.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "audio/SoundGadget.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "core/math/Random.h"
#include "hud/LetterWriter.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eSpeaking, "eSpeaking", 0x3bf132fa, &Gadget::typeInfo, plain, eSpeaking::dispatcher)

int32_t eSpeaking::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("say", &eSnd::typeInfo);
    e->enumMessage("sayVoice", &eSnd::typeInfo);
    e->enumMessage("setTextWriterEx", &eTextWriterEx::typeInfo);
    e->enumMessage("stop", nullptr);
    e->enumStatus("isSpeaking", nullptr);
    e->enumEvent("finishSpeaking", nullptr);
    e->enumFloatField("tempo", eField<&eSpeaking::_tempo>(), 5);
    e->enumFloatField("bone1MinAngle", eField<&eSpeaking::_bone1MinAngle>(), -10);
    e->enumFloatField("bone1MaxAngle", eField<&eSpeaking::_bone1MaxAngle>(), 90);
    e->enumFloatField("bone2MinAngle", eField<&eSpeaking::_bone2MinAngle>(), -10);
    e->enumFloatField("bone2MaxAngle", eField<&eSpeaking::_bone2MaxAngle>(), 90);
    e->enumFloatField("bone1Axsis.x", eField<&eSpeaking::_bone1AxisX>(), 0);
    e->enumFloatField("bone1Axsis.y", eField<&eSpeaking::_bone1AxisY>(), 0);
    e->enumFloatField("bone1Axsis.z", eField<&eSpeaking::_bone1AxisZ>(), 1);
    e->enumFloatField("bone2Axsis.x", eField<&eSpeaking::_bone2AxisX>(), 0);
    e->enumFloatField("bone2Axsis.y", eField<&eSpeaking::_bone2AxisY>(), 0);
    e->enumFloatField("bone2Axsis.z", eField<&eSpeaking::_bone2AxisZ>(), 1);
    e->enumFloatField("bone1Offset", eField<&eSpeaking::_bone1Offset>(), -10);
    e->enumFloatField("bone1Scale", eField<&eSpeaking::_bone1Scale>(), 1);
    e->enumFloatField("bone2Offset", eField<&eSpeaking::_bone2Offset>(), 0);
    e->enumFloatField("bone2Scale", eField<&eSpeaking::_bone2Scale>(), -1);
    e->enumFloatField("speakAngle", eField<&eSpeaking::_speakAngle>(), 30);
    e->enumStringField("bone1Name", eField<&eSpeaking::_bone1Name>(), "");
    e->enumStringField("bone2Name", eField<&eSpeaking::_bone2Name>(), "");
    e->enumFloatField("scale", eField<&eSpeaking::_scale>(), 1);
    e->enumBoolField("disableTextWriterControl", eField<&eSpeaking::_disableTextWriterControl>(), false);
    return noHandler(object, message);
  }
  eSpeaking* speaking = static_cast<eSpeaking*>(object);
  if (!speaking) return noHandler(object, message);
  // An argument that is not an eSnd arrives as null, so say runs with no sample and finishes at
  // the next update.
  if (message->is("say") || message->is("sayVoice")) {
    speaking->say(eKindCast<eSnd>(refMsgObject(message)));
  } else if (message->is("setTextWriterEx")) {
    speaking->_writer = eKindCast<eTextWriterEx>(refMsgObject(message));
  } else if (message->is("stop")) {
    speaking->stop();
  } else {
    return noHandler(object, message);
  }
  return 1;
}

eSpeaking::eSpeaking() = default;
eSpeaking::~eSpeaking() = default;

void eSpeaking::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  const eString* names[2] = {&_bone1Name, &_bone2Name};
  for (int32_t b = 0; b < 2; ++b) {
    // Each slot is cleared first, so an unnamed bone leaves no controller from an earlier begin.
    _boneCtrl[b] = nullptr;
    if (names[b]->isEmpty()) continue;
    eTransform* bone = eKindCast<eTransform>(actor->findNodeByName(*names[b]));
    if (!bone) error("no bone %s in actor %s", names[b]->c_str(), actor->_name.c_str());
    eExtraRotMultiCtrl* ctrl = attachExtraRotCtrl(bone);
    ctrl->_fixedStep = true;
    ctrl->_postRotated = true;
    _boneCtrl[b] = ctrl;
  }
  _sample = nullptr;
  _position = 0;
  restBones();
}

bool eSpeaking::status(const eString& name, eObject* argument) {
  if (name.equalsText("isSpeaking")) return _speaking;
  return Gadget::status(name, argument);
}

void eSpeaking::restart() {
  _writer = nullptr;
  _sample = nullptr;
  _speaking = false;
  for (const eRef<eExtraRotMultiCtrl>& ctrl : _boneCtrl)
    if (ctrl) {
      ctrl->_blend = 1;
      ctrl->setRotation(eQuat::identity());
    }
}

void eSpeaking::say(eSnd* sound) {
  _headAngle = _loudness = _headTimer = 0;
  _sound = sound;
  _sample = sound ? sound->getSpeechSample() : nullptr;
  // A line whose recording was skipped has no envelope to follow.
  if (_sample && !_sample->getEnvelope()) _sample = nullptr;
  if (sound && !eAudio::isSoundOff()) {
    eMsg play{eString("play")};
    send(sound, &play);
  }
  // Clearing the stop delay lets a new line cancel a pending delayed finish.
  _position = _stopDelay = 0;
  _noSample = false;
  if (!_sample) {
    std::cout << "NO SAMPLE " << std::endl;
    _noSample = true;
  }
  _speaking = true;
  // Two envelope entries per tick: half the count is the voice's length.
  if (_writer && _sample) _writer->setLetterTimeFor(float(_sample->getEnvelopeCount()) / 2);
}

void eSpeaking::stop() {
  _speaking = false;
  restBones();
  _stopDelay = kStopDelay;
  // With sound off, stop returns before it checks _sound, so a missing sound is only an error
  // while sound is on.
  if (eAudio::isSoundOff()) return;
  if (!_sound) error("Message stop send, but there is no snd object ! %s", _owner ? _owner->getPath().c_str() : "");
  _sound->stopSound();
}

void eSpeaking::update(eAnimate& player) {
  const eScene* scene = eScene::getCurrent();
  const float dt = scene ? scene->_lastStep : player._lastStep;
  // With no sample there is nothing to animate. Only a say that found none announces the finish,
  // and does so once.
  if (!_sample) {
    if (_noSample) {
      _noSample = _speaking = false;
      finishSpeaking();
    }
    return;
  }
  // The delay is counted down only while a sample is held. From 5 with dt 1 it reads 4, 3, 2, 1,
  // and the fifth update finishes.
  if (_stopDelay > 0) {
    if (dt >= _stopDelay) {
      _sample = nullptr;
      _position = _stopDelay = 0;
      finishSpeaking();
      if (_writer) {
        eMsg finished{eString("speakingFinish")};
        send(_writer, &finished);
      }
    } else {
      _stopDelay -= dt;
    }
    return;
  }
  const int32_t n = _sample->getEnvelopeCount();
  const int32_t i = int32_t(_position);
  // The last entry is never read; an envelope of 0 or 1 entries ends on the first update.
  if (i >= n - 1) {
    _sample = nullptr;
    _position = _loudness = 0;
    _speaking = false;
    restBones();
    finishSpeaking();
    return;
  }
  const uint16_t amp = uint16_t(_sample->getEnvelope()[i]);
  // For example, a peak of 600 aims the mouth at 0.7 and a peak of 20000 aims it at 1.
  float target = amp < 512 ? 0.0f : amp < 10000 ? 0.7f : 1.0f;
  if (n - 1 - i < 10) target = 0;  // the mouth closes over the last entries
  // Smoothing from 0 toward 1 gives 0.09 after one tick and about 0.17 after two.
  _loudness = _loudness * (1 - 0.09f) + target * 0.09f;

  _headTimer += dt;
  if (_headTimer > _tempo) {
    // The first number is drawn and dropped; the next two set the angle and the timer.
    nextRandom();
    const float u = nextRandom();
    const float t = nextRandom();
    // The swing alternates between high and low. With speakAngle 30 and u 0.5, an angle of at most
    // 15 becomes 22.5; a larger one becomes 6.
    _headAngle = _headAngle <= _speakAngle / 2 ? _speakAngle / 2 + u * _speakAngle / 2 : u * _speakAngle * 0.4f;
    // The timer restarts at t times 0.4 of the tempo, so the next swing comes sooner than a full
    // tempo.
    _headTimer = t * _tempo * 0.4f;
  }
  // A silent voice keeps the head still whatever angle was picked.
  turnBones(_headAngle * _loudness);
  _position += 2 * dt;
}

int32_t eSpeaking::bone1Angle(float value) const {
  return int32_t(_bone1Scale * float(int32_t((value - _bone1Offset) * kDegreesToBinary)));
}

int32_t eSpeaking::bone2Angle(float value) const {
  return int32_t(_bone2Scale * (value - _bone2Offset) * kDegreesToBinary);
}

void eSpeaking::turnBones(float value) {
  // Above tempo 17 the blend factors turn negative; scripts keep the tempo low.
  if (eExtraRotMultiCtrl* ctrl = _boneCtrl[0]) {
    // With tempo 5 the blends are 0.3 and 0.29; a higher tempo lowers them.
    ctrl->_blend = 0.425f - _tempo * 0.025f;
    ePoint3 axis(_bone1AxisX, _bone1AxisY, _bone1AxisZ);
    ctrl->setRotation(eAxisAngle{axis.normalize(), bone1Angle(value)}.toQuat());
  }
  if (eExtraRotMultiCtrl* ctrl = _boneCtrl[1]) {
    ctrl->_blend = 0.415f - _tempo * 0.025f;
    ePoint3 axis(_bone2AxisX, _bone2AxisY, _bone2AxisZ);
    ctrl->setRotation(eAxisAngle{axis.normalize(), bone2Angle(value)}.toQuat());
  }
}

// Unlike restart, the blend factors are left as turnBones set them.
void eSpeaking::restBones() {
  for (const eRef<eExtraRotMultiCtrl>& ctrl : _boneCtrl)
    if (ctrl) ctrl->setRotation(eQuat::identity());
}

// Without an owner the finish goes unannounced.
void eSpeaking::finishSpeaking() {
  if (!_owner) return;
  eMsg finished{eString("finishSpeaking")};
  send(_owner, &finished);
}
