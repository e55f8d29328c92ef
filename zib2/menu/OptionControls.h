#pragma once
// Controls edited in place on an option page (eInteractiveMIG, fatal "xx" when
// entered: a control is never entered as a page): on/off switches
// (eVibrationOnOff for vibrationEnabled, eSoundModeMenuItem for the sound mode,
// forceMonoOutput) and counters (eSoundVolumeCounter, eMusicVolumeCounter for
// the sound and music master volumes through app/AudioServices), and the sound
// page eMenuSoundOptionsItemGroup. While its item is current a control takes
// the stick's X (or pad buttons 11 and 12) and steps its value once per push;
// it draws its item itself, caption and value.
//
// The application owns the controls; on entering an option page it backs their
// values up, on cancel it restores them. Volumes and the sound mode take effect
// at every step. Controls play on the menu's emitter, which the application
// hands them at every level load; the music counter holds its preview
// "mnu_music.wav" past the emitter and stops it when a new level hands the next
// one.
#include <cstdint>

#include "audio/Emitter.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "zib2/menu/MenuItemGroup.h"

class eSample;

class eInteractiveMIG : public eMenuItemGroup {
 public:
  // Fatal: a control has no items to enter.
  int32_t enterItem(eMenuItemGroup*& page, eMenuListener* listener) override;
  int32_t update(float) override { return 0; }
  void setDefaultItem() override {}
  bool isPage() override { return false; }
  bool drawsItems() override { return true; }
  // The caption at the item's x, the value text 450 to the right; red while
  // the cursor is on the control.
  void drawItem(float& y, float size, eFont* font, eMenuItem* item, float r, float g, float b) override;
  bool isSelectPressed() override { return false; }
  bool isInteractive() override { return true; }
  // One step per push of the stick beyond 0.85 (right: inc, left: dec).
  void updateInteractive() override;
  void select() override;
  void deselect() override;

  virtual void inc();
  virtual void dec();
  virtual void backupValue() {}
  virtual void restoreBackupValue() {}
  virtual void setValue(int32_t value) = 0;

  eWString _caption;
  bool _cursorOn = false;
  float _stickState = 0;  // -1, 0, 1: the last push; 0 once back inside
  float _stickValue = 0;  // the last reading

 protected:
  // The item's value as drawn.
  virtual eWString valueText() const = 0;
  // The menu's move sound on the menu's emitter.
  void playMoveSound();
};

class eMIGOnOff : public eInteractiveMIG {
 public:
  void setValue(int32_t value) override { _on = value != 0; }
  // Both toggle.
  void inc() override;
  void dec() override;
  void backupValue() override { _backup = _on; }
  void restoreBackupValue() override { _on = _backup; }
  // Pad button 0 held now does not toggle until pressed anew.
  void select() override;
  // Also toggles on a new press of pad button 0.
  void updateInteractive() override;

  bool _on = false;
  bool _backup = false;
  bool _buttonLatch = false;
};

// Vibration on or off: vibrationEnabled, and a short pulse of pad 0's motors.
class eVibrationOnOff : public eMIGOnOff {
 public:
  eVibrationOnOff() { _on = true; }
  void inc() override;
  void dec() override;
  void restoreBackupValue() override;
  void updateInteractive() override;
  // Also stops the pad's motors.
  void deselect() override;
  void applyVibration();

  int32_t _rumbleTicks = 0;

 protected:
  eWString valueText() const override;
};

// Mono (on) or stereo sound output: forceMonoOutput.
class eSoundModeMenuItem : public eMIGOnOff {
 public:
  void inc() override;
  void dec() override;
  void restoreBackupValue() override;

 protected:
  eWString valueText() const override { return eWString(_on ? u"mono" : u"stereo"); }

 private:
  void applyMode();
};

class eMIGCounter : public eInteractiveMIG {
 public:
  void setValue(int32_t value) override { _value = value; }
  // One step within 0 and _max; the move sound only for a step taken.
  void inc() override;
  void dec() override;
  void backupValue() override { _backup = _value; }
  void restoreBackupValue() override { _value = _backup; }
  void select() override;
  // Held, the stick steps once, again after 140 updates, then every 20.
  void updateInteractive() override;

  int32_t _value = 10;
  int32_t _max = 10;
  int32_t _repeat = 0;  // updates with the stick off centre
  int32_t _backup = 0;

 protected:
  // "%d %%" of the value times 10.
  eWString valueText() const override;
  float fraction() const { return float(_value) / float(_max); }
};

// The master volume of the sound effects.
class eSoundVolumeCounter : public eMIGCounter {
 public:
  void inc() override;
  void dec() override;
  void restoreBackupValue() override;
};

// The master volume of the music, heard through a sample that plays while
// the sound page is open (the music itself is muted while the menu is).
class eMusicVolumeCounter : public eMIGCounter {
 public:
  void inc() override;
  void dec() override;
  void restoreBackupValue() override;
  // Starts and stops the preview.
  void enter() override;
  void leave() override;
  // A new level's emitter: a preview of the last level is dropped, the
  // preview sample loaded.
  void setSoundEmitter(eSndEmiter* emitter) override;

  eSample* _previewSample = nullptr;
  eRef<eSound> _preview;  // held past the emitter, which a level leave takes away

 private:
  void stepped();
};

// The sound page: while it is open the music counter (its second item's
// control) plays its preview.
class eMenuSoundOptionsItemGroup : public eMenuItemGroup {
 public:
  void enter() override;
  void leave() override;

 private:
  eMenuItemGroup* musicCounter() const { return _items.count > 1 ? _items[1]->_group : nullptr; }
};
