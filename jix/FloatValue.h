#pragma once
// A float that moves to a new target over time, easing out of the start value
// and into the target, instead of jumping: the script interface of an embedded
// blendable float. Gadgets hold it by value under a member name N (a camera's
// "fov") and pass their messages through
// FloatValue::dispatch<&Owner::_member>(object, "N", message, default), which
// gives scripts the property N, the tuning properties N.blendTime, N.easeFrom
// and N.easeTo (it composes their field tokens), and the messages N.blend,
// N.set, N.setDefault and N.blendDefault; the owner's dispatcher asks it first
// and goes on with its own messages when it answers -1. Its time base is an
// animation player's clock, normally the current scene's, in 1/30 s: the owner
// calls setClock with the current scene's player at every restart, so blends
// follow game time and stand still while the scene is not updated. Filled by:
// the gadgets that embed one (cameras, full-screen overlays, light blinkers,
// spline walkers, the game shell).
#include <cstdint>

#include "core/lang/Field.h"

class eAnimate;
class eMsg;
class eObject;

class FloatValue {
 public:
  // The tuning properties' tokens of one owner's member.
  struct Fields {
    eFloatField blendTime, easeFrom, easeTo;
  };

  // Stops any blend and takes the clock (null: time stands at 0). Owners
  // call it at every restart with the current scene's player.
  void setClock(eAnimate* clock);
  // Jumps to x, ending any blend.
  void set(float x);
  // The clock's accumulated time, 0 without a clock.
  float now() const;
  // The value at the clock's time; a blend whose time has passed ends here.
  float value();
  // Blends from the current value to x over time; a time of 0 or less jumps.
  void blendTo(float x, float time);
  void blendToDefault(float x) { blendTo(x, _blendTime); }

  // The part of the owner gadget's dispatcher that serves its member
  // (gadget->*Member) under the name N, with N's default value: declares the
  // interface on "enum" (then answers -1), and answers 1 for the messages it
  // handled, -1 for the rest, which the owner goes on with. The gadget may be
  // null (a class-level question).
  template <auto Member>
  static int32_t dispatch(eObject* gadget, const char* name, eMsg* message, float defaultValue);
  static int32_t dispatch(FloatValue* value, const Fields& fields, const char* name, eMsg* message,
                          float defaultValue);

  // Script properties, written by the state machine through field tokens.
  float _blendTime = 0;  // the time of a blend asked for without one
  float _easeFrom = 25;  // how gently a blend leaves its start (5 times the share of the blend)
  float _easeTo = 25;    // how gently it arrives at the target

 private:
  eAnimate* _clock = nullptr;  // not counted
  float _target = 0;           // where the blend goes; the value when none runs
  float _start = 0;            // the value when the running blend started
  float _duration = 0;         // above 0 while a blend runs
  float _startTime = 0;        // the clock's time when it started
};

template <auto Member>
int32_t FloatValue::dispatch(eObject* gadget, const char* name, eMsg* message, float defaultValue) {
  typedef typename eFieldDetail::MemberOf<decltype(Member)>::Class Owner;
  static_assert(std::is_same_v<typename eFieldDetail::MemberOf<decltype(Member)>::Type, FloatValue>,
                "the member is a FloatValue");
  const Fields fields = {eField<Member, &FloatValue::_blendTime>(), eField<Member, &FloatValue::_easeFrom>(),
                         eField<Member, &FloatValue::_easeTo>()};
  FloatValue* value = gadget ? &(static_cast<Owner*>(gadget)->*Member) : nullptr;
  return dispatch(value, fields, name, message, defaultValue);
}
