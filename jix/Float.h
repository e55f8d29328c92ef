#pragma once
// The script's float variables: Float, which a restart puts back to 0, and
// SessionFloat, which keeps its value over restarts. Both start at 0 when
// their actor begins.
#include "jix/Gadget.h"

class Float : public Gadget {
  E_DECLARE_CLASS(Float);

 public:
  // Arithmetic messages ("inc", "set", "div", ...) and "print"; SessionFloat
  // is registered with it too.
  static int32_t dispatcher(eObject* object, eMsg* message);
  // The value an argument stands for: an eFloat's or a Float's (a
  // SessionFloat's too); false for other classes and for none.
  static bool argumentValue(eObject* argument, float& value);

  // Gadget's, then the value 0 (a loaded value does not survive it).
  void begin(Actor* actor, State* state) override;
  // The comparisons "eq", "ne", "lt", "gt", "le", "ge" with the argument's
  // value; a NaN makes every one but "ne" false.
  bool status(const eString& name, eObject* argument) override;
  void restart() override { _value = 0; }
  // Gadget's record, then the value.
  void serialize(eArchive& ar) override;

  float _value = 0;
};

class SessionFloat : public Float {
  E_DECLARE_CLASS(SessionFloat);

 public:
  void restart() override {}
};
