#pragma once
// The crane mini-game (eDzwig, family "eDzwig", rate 30): the player steers the
// claw over a field with the pad stick. The arm moves with inertia, in fixed
// steps of half a tick, inside a rectangle centred on the rest position,
// through extra positions laid on the animation of two nodes of the crane; two
// looping arm sounds follow the speeds of the two axes. The script reports each
// treasure the claw brings in ("addCoins"); the count is shown on the HUD actor
// "UserInterfaceGadget" and raises "perfect" from the twentieth on.
// "countMoney" counts the treasures back down on the HUD and hides it at none.
// The archive record is the gadget's alone. Main thread only.
//
// The arm takes fixed 0.5-tick steps (carried time capped at 8) with inertia
// 0.92 inside +-range/2, as world offsets of extra-position controllers on
// dirXTransform/dirYTransform (defaults "dirX", "dirY"); two looping
// "objects//dzwig//ramie.wav" voices on the scene's ambient emitter eased by
// eDzwigSoundCallback (a tenth of the gap per update; volume 0.35 x, pitch x
// 0.8 / 0.7; an axis of speed 0 is silent; a second "start" and the end stop
// the old ones, held counted past an emitter reset); the treasure count goes to
// the HUD as "setSkarbs", the countdown of "countMoney" taking one only when
// its steps of 10 hit a multiple of 50 exactly, "hideUI" at none); it answers
// the item question with 0x03E80600.
#include <cstdint>

#include "audio/Emitter.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "jix/Gadget.h"

class eExtraPosMultiCtrl;
class eNode;
class ePadGadget;
class eSample;
class eSound;
class eTransform;

// Eases one arm sound toward the volume and pitch the crane sets each step:
// a tenth of the gap per update of the sound.
class eDzwigSoundCallback : public eSoundCallback {
  E_DECLARE_CLASS(eDzwigSoundCallback);

 public:
  // The arm's share of full speed v (0..1): louder and higher when faster.
  void setValue(float v) {
    _targetVolume = v;
    _targetPitch = 0.5f * v + 0.5f;
  }
  bool update(eSound* sound, eAnimate* ctx, float t1, float t2) override;

  float _targetVolume = 0;
  float _targetPitch = 0.5f;
  float _currentVolume = 0;
  float _currentPitch = 0.5f;
  float _pitchScale = 1;
};

class eDzwig : public Gadget {
  E_DECLARE_CLASS(eDzwig);

 public:
  static constexpr const char* kArmSample = "objects//dzwig//ramie.wav";
  static constexpr float kPerfectCount = 20;
  // What a level's item count reads: 1000 of item kind 0 in record slot 6.
  static constexpr int32_t kItemToCollect = 0x03E80600;

  // The properties, "start", "addCoins", "countMoney", the undeclared
  // "setDirXTransform", "setDirYTransform" and "getItemToCollectTypeTo".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The HUD actor, the two moved nodes and their controllers, the pad (the
  // last two fatal when missing), the sound emitter and sample.
  // Stops the arm voices.
  ~eDzwig() override;
  void begin(Actor* actor, State* state) override;
  // Stops the arm voices and lets the callbacks go.
  void end(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  void restart() override;
  virtual float updateRate() const { return 30; }
  virtual const char* familyName() const { return "eDzwig"; }

  // The extra-position controller of the node named name (fatal without it).
  eExtraPosMultiCtrl* bindAxis(Actor* actor, const eString& name, eRef<eTransform>& node);
  // Ends both looping arm voices ("start" plays them anew).
  void stopVoices();
  // One fixed step of the arm.
  void moveArm();
  void addCoin();
  void countDown(float timer);
  // The message with the float to the HUD actor.
  void tellUI(const char* name, const float* value = nullptr);

  eRef<eDzwigSoundCallback> _soundX;
  eRef<eDzwigSoundCallback> _soundY;
  eRef<eSndEmiter> _emitter;
  // Held: a reset emitter lets its sounds go before the crane stops them.
  eRef<eSound> _voiceX;
  eRef<eSound> _voiceY;
  eSample* _sample = nullptr;  // the sample registry owns it
  ePadGadget* _pad = nullptr;  // a gadget of the same actor
  eRef<eTransform> _nodeX;
  eRef<eTransform> _nodeY;
  float _xRange = 0;
  float _yRange = 0;
  float _x = 0;
  float _y = 0;
  float _vx = 0;
  float _vy = 0;
  float _xSpeed = 4;
  float _ySpeed = 4;
  eString _dirXTransform{"dirX"};
  eString _dirYTransform{"dirY"};
  eExtraPosMultiCtrl* _ctrlX = nullptr;  // held by their nodes
  eExtraPosMultiCtrl* _ctrlY = nullptr;
  eRef<eNode> _ui;
  float _treasures = 0;
  bool _counting = false;
  int32_t _countSteps = 0;
  float _countTimer = 0;
  bool _started = false;
  float _stepTimer = 0;
};
