/*
 * Runs a three-word countdown on the scene's 2D overlay. begin makes one disabled text field per
 * word, finds the ambient emitter, loads each word's voice and translates the tags; start then
 * resets the clock and enables the fields. Each update adds the animator's step to the clock and
 * lets step drive every word from its own time, so one clock paces all three. The last word both
 * sends "go" to the owner and, later, stops the countdown. restart and keepOverRestart only decide
 * whether the fields are drawn.
 */
#include "game/levelactors/ReadySteadyGo.h"

#include <algorithm>

#include "anim/Animate.h"
#include "audio/Emitter.h"
#include "audio/SoundDevice.h"
#include "core/Lang.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Field.h"
#include "core/lang/Msg.h"
#include "hud/Font.h"
#include "hud/Ortho2D.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "scene/Scene.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eReadySteadyGo, "eReadySteadyGo", 0x3B97B235, &Gadget::typeInfo, plain, eReadySteadyGo::dispatcher)

namespace {

constexpr int32_t kReadySteadyGoFieldGlyphs = 15;
// Each word starts this many ticks after the one before, at the centre of
// the overlay, growing by kGrowth a tick; its alpha falls from kFullAlpha
// over kFade ticks.
constexpr float kWordGap = 25;
constexpr float kCentreX = 320, kCentreY = 200;
constexpr float kGrowth = 0.2f, kLift = 24;
constexpr float kFullAlpha = 1.2f, kFade = 25;
constexpr float kGoAlpha = 0.8f;
const char* const kVoiceFiles[eReadySteadyGo::kWords] = {"ready.wav", "steady.wav", "go.wav"};

}  // namespace

int32_t eReadySteadyGo::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("start", nullptr);
    e->enumEvent("go", nullptr);
    e->enumStringField("ready_tag", eField<&eReadySteadyGo::_readyTag>(), "misc_ready");
    e->enumStringField("steady_tag", eField<&eReadySteadyGo::_steadyTag>(), "misc_steady");
    e->enumStringField("go_tag", eField<&eReadySteadyGo::_goTag>(), "misc_go");
    return noHandler(object, message);
  }
  eReadySteadyGo* countdown = static_cast<eReadySteadyGo*>(object);
  if (countdown && message->is("start")) {
    countdown->start();
    return 1;
  }
  return noHandler(object, message);
}

eReadySteadyGo::eReadySteadyGo() = default;
eReadySteadyGo::~eReadySteadyGo() = default;

void eReadySteadyGo::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::getCurrent();
  eGroup* overlay = scene ? findFirstOrtho2D(scene) : nullptr;
  if (!overlay) warning("No 2D overlay in the scene: the countdown shows no words");
  for (int32_t i = 0; i < kWords; ++i) {
    // Cleared first so that, without an overlay, each field stays null; every later method checks
    // for null.
    _fields[i] = nullptr;
    if (!overlay) continue;
    eTextField* field = new eTextField(kReadySteadyGoFieldGlyphs);
    _fields[i] = field;
    field->setName(eString("eReadySteadyGoTextfield"));
    field->setPosition(0, 20 * float(i));
    field->setSize(0.5f);
    field->attachTo(overlay, 0);
    field->setText(eString());
    // Not drawn until start enables it.
    field->_flags &= ~NF_ENABLED;
  }
  _emitter = scene ? getSceneAmbientSoundEmitter(scene) : nullptr;
  const eString folder = "voices_" + theLang.getLanguage() + "/firefly/";
  const eString* tags[kWords] = {&_readyTag, &_steadyTag, &_goTag};
  for (int32_t i = 0; i < kWords; ++i) {
    _voices[i] = eAudio::getSample((folder + kVoiceFiles[i]).c_str());
    _texts[i] = theLang.convert(*tags[i]);
  }
}

void eReadySteadyGo::end(Actor* actor, State* state) {
  Gadget::end(actor, state);
  for (eRef<eTextField>& field : _fields) {
    if (field) field->detachFromParent();
    field = nullptr;
  }
}

void eReadySteadyGo::start() {
  _running = true;
  _clock = 0;
  _goSent = false;
  // A second "start" replays every voice and may send "go" again.
  for (int32_t i = 0; i < kWords; ++i) {
    _voicePlayed[i] = false;
    if (!_fields[i]) continue;
    _fields[i]->setText(eString());
    _fields[i]->_flags |= NF_ENABLED;
  }
}

void eReadySteadyGo::update(eAnimate& player) {
  if (!_running) return;
  _clock += player._lastStep;
  // Word i runs 25 ticks behind word i - 1: at clock 30, ready has t 30, steady has t 5, and go
  // has t -20, so go waits.
  for (int32_t i = 0; i < kWords; ++i) step(i, _clock - kWordGap * float(i));
}

void eReadySteadyGo::step(int32_t word, float t) {
  if (t < 0) return;
  // Played once per start, on the first tick the word's t is not negative.
  if (!_voicePlayed[word]) {
    if (eSndEmiter* emitter = eKindCast<eSndEmiter>(_emitter.get())) emitter->play(_voices[word]);
    _voicePlayed[word] = true;
  }
  eTextField* field = _fields[word];
  const float scale = kGrowth * t;
  if (field) {
    // The width is measured at the new scale so that the word stays centred as it grows. At t 10
    // the scale is 2, and the word is lifted 48 above kCentreY.
    const float w = field->getFont()->getTextWidth(_texts[word].c_str(), scale);
    field->setSize(scale);
    field->setPosition(kCentreX - w / 2, kCentreY - kLift * scale);
    field->setWideText(_texts[word]);
  }
  // At t 5 the alpha is 1, at t 10 it is 0.8, and at t 30 it is 0.
  const float a = kFullAlpha - t / kFade;
  if (word == kWords - 1) {
    // "go" is sent at the first tick with t above 10.
    if (a < kGoAlpha && !_goSent) {
      _goSent = true;
      eRef<eMsg> event = new eMsg(eString("go"));
      send(_owner, event);
    } else if (a < 0) {
      _running = false;
      for (const eRef<eTextField>& each : _fields)
        if (each) each->_flags &= ~NF_ENABLED;
    }
  }
  // Clamped because the alpha starts at 1.2 and ends below 0.
  if (field) field->setColor(1, 1, 1, std::clamp(a, 0.0f, 1.0f), -1);
}

void eReadySteadyGo::keepOverRestart() {
  // The words show only while the countdown runs.
  for (const eRef<eTextField>& field : _fields)
    if (field && _running)
      field->_flags |= NF_ENABLED;
    else if (field)
      field->_flags &= ~NF_ENABLED;
}

void eReadySteadyGo::restart() {
  _running = false;
  for (const eRef<eTextField>& field : _fields)
    if (field) field->_flags &= ~(NF_ENABLED | NF_INIT_ENABLED);
}
