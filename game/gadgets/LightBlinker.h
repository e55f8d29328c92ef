#pragma once
// Gives scripts the lights of the lighting environments below the owner
// (eLightBlinker): at begin it gathers one eLightRecord (six FloatValue
// channels, the initial colours, a counted light) per light of every
// eEnvironment below the owner (eEnviromentTraverse). The red, green or blue
// part of every light's ambient and diffuse colours blends to a new value,
// everything blends back to the colours the lights had at begin, and "blink"
// pulses the red part with a frequency that rises every frame (an alarm light);
// the blends run on the scene's clock (its own step and time) from restart on.
// Every update writes every light's ambient and diffuse colours, with alpha 1
// and the red parts times the blink factor, so they replace whatever other code
// put into those lights. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "core/math/Point.h"
#include "jix/FloatValue.h"
#include "jix/Gadget.h"
#include "render/Light.h"
#include "scene/TraverseAction.h"

// One light of a blinker, found at begin: its six channels and the colours
// it began with.
struct eLightRecord {
  FloatValue ambientR, ambientG, ambientB;
  FloatValue diffuseR, diffuseG, diffuseB;
  ePoint4 initialAmbient, initialDiffuse;
  eRef<eLight> light;
};

template <>
struct eRelocatable<eLightRecord> : std::true_type {};

class eLightBlinker : public Gadget {
  E_DECLARE_CLASS(eLightBlinker);

 public:

  // The properties and the messages "restoreInitial" (eFloat time), "blendR",
  // "blendG", "blendB" (eFloatPair value and time) and "blink" (eFloat
  // duration); a message without its argument is not taken.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Gathers the lights of the owner's subtree once; later lights stay free.
  void begin(Actor* actor, State* state) override;
  // Blink and channels back to the start, timed by the current scene's clock.
  void restart() override;
  // Advances a running blink by the current scene's step and writes every
  // light's colours.
  void update(eAnimate& player) override;

  // Appends the records of one light (its current colours as initial ones).
  void addLight(eLight* light);
  // Blends channel 0 (red), 1 (green) or 2 (blue) of every light.
  void blendChannel(int32_t channel, float value, float time);
  void restoreInitial(float time);
  void blink(float duration);

  TArray<eLightRecord> _records;
  float _blinkFactor = 1;
  float _blinkTimeLeft = -1;
  float _frequency = 1;  // cycles a second
  float _initialPeriod = 1;
  float _periodSpeed = 1;  // growth of the frequency a frame
};

// Collects a record for every light of every environment it visits, into
// the blinker; the walk always goes on. The class name is spelled so.
class eEnviromentTraverse : public eTraverseAction {
 public:
  explicit eEnviromentTraverse(eLightBlinker* blinker) : _blinker(blinker) {}
  int32_t action(eNode* node) override;

 private:
  eLightBlinker* _blinker;
};
