// The option controls: stepping, drawing, the switches' and counters'
// effects and the music preview of the sound page.
#include "zib2/menu/OptionControls.h"

#include <cmath>
#include <cstdio>

#include "app/AudioServices.h"
#include "app/Pad.h"
#include "app/Vibrate.h"
#include "audio/Emitter.h"
#include "audio/SoundDevice.h"
#include "audio/Voice.h"
#include "core/Lang.h"
#include "core/error.h"
#include "hud/Font.h"
#include "zib2/menu/Menu.h"
#include "zib2/menu/MenuConstants.h"

namespace {

// Horizontal distance from the caption's x to the value text in drawItem.
constexpr int32_t kValueOffset = 450;
// The value is drawn at the given x too.
constexpr int32_t kValueXGiven = 2;
// The stick held on a counter repeats once it has been held this long, then
// every kRepeatEvery updates.
constexpr int32_t kRepeatAfter = 120;
constexpr int32_t kRepeatEvery = 20;
// The switch pulses the motors again after this many updates while on.
constexpr int32_t kRumbleTicks = 40;
// While the music counter steps, the preview plays at this share of the volume fraction; enter
// starts it at the full fraction.
constexpr float kPreviewShare = 0.9f;

// Sets pad 0's actuator 0 with the strength as third argument; the switch passes 1 to pulse the
// motors and 0 to stop them.
void setPadVibration(int32_t strength) { getPad(0)->setActuator(0, 0, strength, 0); }

}  // namespace

// ---- eInteractiveMIG

int32_t eInteractiveMIG::enterItem(eMenuItemGroup*&, eMenuListener*) {
  // E_FATAL's call through a pointer hides its noreturn from the compiler.
  errorAt(__FILE__, __LINE__);
  errorf("xx");
}

// Both texts share one y, which is not advanced here: the caption keeps the item's x alignment,
// the value moves kValueOffset right and takes alignment kValueXGiven.
void eInteractiveMIG::drawItem(float& y, float size, eFont* font, eMenuItem* item, float r, float g, float b) {
  eTextItem text;
  text.text = _caption;
  text.x = int32_t(item->_x);
  text.y = int32_t(y);
  text.size = size;
  text.xGiven = item->_xGiven;
  // The cursor replaces the caller's colour with pure red for both texts.
  if (_cursorOn) {
    r = 1;
    g = b = 0;
  }
  text.r = r;
  text.g = g;
  text.b = b;
  font->drawText(text);
  text.text = valueText();
  text.x += kValueOffset;
  text.xGiven = kValueXGiven;
  font->drawText(text);
}

// The push adds stick X and the right and left buttons, so stick fully right plus the right button
// reads 2. A step fires only when the push first crosses kPush, and _stickState holds that
// direction until the reading falls back below kPush. Exactly -kPush already counts as left, while
// exactly +kPush counts as neither.
void eInteractiveMIG::updateInteractive() {
  const float v = getPadLeftX() + (isPadButtonDown(kRightButton) ? 1.0f : 0.0f) -
                  (isPadButtonDown(kLeftButton) ? 1.0f : 0.0f);
  // The raw reading, kept for the counter's repeat count.
  _stickValue = v;
  if (std::fabs(v) < kPush) _stickState = 0;
  if (v > kPush && _stickState != 1) {
    _stickState = 1;
    inc();
  } else if (v <= -kPush && _stickState != -1) {
    dec();
    _stickState = -1;
  }
}

void eInteractiveMIG::select() {
  _cursorOn = true;
  std::printf("cursor on\n");
}

void eInteractiveMIG::deselect() {
  _cursorOn = false;
  std::printf("cursor off\n");
}

// The base steps only print a trace; each subclass calls them first and then changes its own
// value.
void eInteractiveMIG::inc() { std::printf(" inc "); }
void eInteractiveMIG::dec() { std::printf(" dec "); }

// Silent when no emitter has been handed over, there is no menu, or the menu has no move sound.
void eInteractiveMIG::playMoveSound() {
  if (_soundEmitter && theMenu && theMenu->_moveSound) _soundEmitter->playWithCallback(theMenu->_moveSound, nullptr);
}

// ---- eMIGOnOff

void eMIGOnOff::inc() {
  eInteractiveMIG::inc();
  // Both directions flip the switch, so for a two-state value inc and dec do the same thing.
  _on = !_on;
  playMoveSound();
}

void eMIGOnOff::dec() {
  eInteractiveMIG::dec();
  _on = !_on;
  playMoveSound();
}

// Latching the select button's current state keeps the press that moved onto the control from
// toggling it at once.
void eMIGOnOff::select() {
  eInteractiveMIG::select();
  _buttonLatch = isPadButtonDown(kSelectButton);
}

// The stick runs first, so a stick push and a new button press in the same update toggle twice and
// leave the value as it was.
void eMIGOnOff::updateInteractive() {
  eInteractiveMIG::updateInteractive();
  const bool down = isPadButtonDown(kSelectButton);
  if (down && !_buttonLatch) inc();
  _buttonLatch = down;
}

// ---- eVibrationOnOff

void eVibrationOnOff::applyVibration() {
  // Writes the switch to vibrationEnabled and pulses pad 0 in either state; turning it on restarts
  // the count toward the next pulse.
  vibrationEnabled = _on;
  if (_on) _rumbleTicks = 0;
  setPadVibration(1);
}

void eVibrationOnOff::inc() {
  eMIGOnOff::inc();
  applyVibration();
}

void eVibrationOnOff::dec() {
  eMIGOnOff::dec();
  applyVibration();
}

void eVibrationOnOff::restoreBackupValue() {
  eMIGOnOff::restoreBackupValue();
  applyVibration();
}

// While the switch is on, updates are counted up to kRumbleTicks; the count is not reset here, so
// from then on every update pulses again.
void eVibrationOnOff::updateInteractive() {
  eMIGOnOff::updateInteractive();
  if (!_on) return;
  if (_rumbleTicks < kRumbleTicks)
    ++_rumbleTicks;
  else
    setPadVibration(1);
}

// Leaving the control stops the motors even when the switch stays on.
void eVibrationOnOff::deselect() {
  eMIGOnOff::deselect();
  setPadVibration(0);
}

eWString eVibrationOnOff::valueText() const {
  return theLang.convert(eString(_on ? "vibrations_on" : "vibrations_off"));
}

// ---- eSoundModeMenuItem

void eSoundModeMenuItem::applyMode() { forceMonoOutput = _on ? 1 : 0; }

// Writes forceMonoOutput at each toggle, with on as 1 and off as 0, so the change is heard while
// the page is open.
void eSoundModeMenuItem::inc() {
  eMIGOnOff::inc();
  applyMode();
  std::printf(" forceMonoOutput =%d\n", forceMonoOutput);
}

void eSoundModeMenuItem::dec() {
  eMIGOnOff::dec();
  applyMode();
  std::printf(" forceMonoOutput =%d\n", forceMonoOutput);
}

void eSoundModeMenuItem::restoreBackupValue() {
  eMIGOnOff::restoreBackupValue();
  applyMode();
}

// ---- eMIGCounter

void eMIGCounter::inc() {
  eInteractiveMIG::inc();
  // Steps stop at _max and at 0 without wrapping, and a refused step plays no sound: with _max 10,
  // inc at 10 does nothing.
  if (_value + 1 > _max) return;
  ++_value;
  playMoveSound();
}

void eMIGCounter::dec() {
  eInteractiveMIG::dec();
  if (_value - 1 < 0) return;
  --_value;
  playMoveSound();
}

// Clears the hold count, so a hold carried in from before starts fresh.
void eMIGCounter::select() {
  eInteractiveMIG::select();
  _repeat = 0;
}

// While held, the first update steps at once. At the update that starts with _repeat at 140, the
// first multiple of kRepeatEvery above kRepeatAfter, _stickState is cleared and the base steps
// again; the same happens at 160, 180 and so on.
void eMIGCounter::updateInteractive() {
  // Forgetting the push makes the next update step again.
  if (_stickState != 0 && _repeat > kRepeatAfter && _repeat % kRepeatEvery == 0) _stickState = 0;
  eInteractiveMIG::updateInteractive();
  // Any non-zero reading keeps the count running, even one below kPush; only an exact 0 resets it.
  _repeat = _stickValue != 0 ? _repeat + 1 : 0;
}

// With _max 10 each step is ten percent: a value of 7 draws "70 %".
eWString eMIGCounter::valueText() const { return eWString(eString::format("%d %%", _value * 10)); }

// ---- eSoundVolumeCounter

void eSoundVolumeCounter::inc() {
  // The volume follows every step as _value/_max, so 7 of 10 gives 0.7; a refused step sends the
  // same level again.
  eMIGCounter::inc();
  setMasterSFXVolume(fraction());
}

void eSoundVolumeCounter::dec() {
  eMIGCounter::dec();
  setMasterSFXVolume(fraction());
}

void eSoundVolumeCounter::restoreBackupValue() {
  eMIGCounter::restoreBackupValue();
  setMasterSFXVolume(fraction());
}

// ---- eMusicVolumeCounter

void eMusicVolumeCounter::stepped() {
  setMasterMusicVolume(fraction());
  if (_preview) _preview->setVolume(fraction() * kPreviewShare);
}

void eMusicVolumeCounter::inc() {
  eMIGCounter::inc();
  stepped();
}

void eMusicVolumeCounter::dec() {
  eMIGCounter::dec();
  stepped();
}

// Restoring sets only the master volume; a playing preview keeps the level of the last step.
void eMusicVolumeCounter::restoreBackupValue() {
  eMIGCounter::restoreBackupValue();
  setMasterMusicVolume(fraction());
}

// A preview started on the previous emitter is stopped and dropped before the sample is fetched
// for the new one.
void eMusicVolumeCounter::setSoundEmitter(eSndEmiter* emitter) {
  eMIGCounter::setSoundEmitter(emitter);
  if (_preview) _preview->stop();
  _preview = nullptr;
  _previewSample = eAudio::getSample("mnu_music.wav");
}

void eMusicVolumeCounter::enter() {
  std::printf(" eMusicVolumeCounter::enter() ");
  // Without an emitter or a sample nothing plays and _preview stays null, so leave has nothing to
  // stop.
  if (!_soundEmitter || !_previewSample) return;
  // Only a looped sample comes back to be stopped; a one-shot plays out.
  _preview = _soundEmitter->play(_previewSample);
  if (_preview) _preview->setVolume(fraction());
}

void eMusicVolumeCounter::leave() {
  std::printf(" eMusicVolumeCounter::leave() ");
  if (!_preview) return;
  // The voice is stopped, killed and released, so the next enter starts a fresh one.
  _preview->stop();
  _preview->kill();
  _preview = nullptr;
}

// ---- eMenuSoundOptionsItemGroup

void eMenuSoundOptionsItemGroup::enter() {
  // Forwards the page's enter and leave to the control of item 1, so the preview starts and stops
  // with the page; nothing happens when there is no second item or it has no group.
  if (eMenuItemGroup* counter = musicCounter()) counter->enter();
}

void eMenuSoundOptionsItemGroup::leave() {
  if (eMenuItemGroup* counter = musicCounter()) counter->leave();
}
