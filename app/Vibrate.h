#pragma once
// The script gadget through which actors make the game pad vibrate (eVibrate):
// timed pulses of the left (strong, variable power) and right (weak, on or off)
// motor, and packs, a stepped power curve of up to four phases played on the
// left motor; "-novbr" is answered by its dispatcher. A power from a script
// (message or pack property) is held to 0..1 before it becomes the motor's 0 to
// 255. Times are in update units (1/30 s). The motors are pad 0's actuators
// (setActuator): those of the game pad it reads, where the pad has them; motor
// 1 (0..255) and motor 0 (on/off) become the strong and weak strengths of the
// read controller's rumble (SDL's, until changed). vibrationEnabled is the
// global switch (off: every motor operation does nothing at all, and
// setActuator keeps both motors still).
#include <cstdint>

#include "jix/Gadget.h"

class ePadDevice;

// All vibration on or off; on at start. "-novbr" switches it off, the game's
// vibration option and the options of a loaded save set it.
extern bool vibrationEnabled;

class eVibrate : public Gadget {
  E_DECLARE_CLASS(eVibrate);

 public:
  // Answers its messages and "parseOption" "-novbr"; declares them and its
  // properties on "enum".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Both motors off, then one poll of the input devices.
  void end(Actor* actor, State* state) override;
  // Plays the pack, or times the left pulse; times the right pulse.
  void update(eAnimate& player) override;
  // The pack and both motors off.
  void restart() override;

  // The motors. Each does nothing at all while vibration is off.
  void beginLeft(int32_t power);  // 0 to 255
  void beginRight();
  void endLeft();
  void endRight();

  float leftTime = 5;  // a pulse's duration; 0 or less: until ended
  float rightTime = 5;
  float leftElapsed = 0;
  float rightElapsed = 0;
  bool leftOn = false;
  bool rightOn = false;
  bool packOn = false;
  // Script properties: the pack repeats; the end times of the four phases
  // and the left motor's power in each, 0 to 1.
  bool packIsLooped = false;
  float packElapsed = 0;
  float packTime0 = 4, packTime1 = 10, packTime2 = 18, packTime3 = 25;
  float packPower0 = 0.7f, packPower1 = 0.5f, packPower2 = 0.3f, packPower3 = 0.1f;

 private:
  void stepPack();
};

// The pad whose actuators the gadget drives; null (the default): pad 0.
// Tests install a recording pad.
void setVibrationPad(ePadDevice* pad);
