/*
 * Implements the Rnd gadget. Its dispatcher declares the messages and statuses to enum queries,
 * then stores or prints _chosenNumber. status answers both statuses from nextRandom and that
 * stored number.
 */
#include "jix/Rnd.h"

#include <cmath>
#include <iostream>

#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "core/math/Random.h"
#include "jix/Log.h"

E_DEFINE_CLASS(Rnd, "Rnd", 0x00020004, &Gadget::typeInfo, plain, Rnd::dispatcher)

Rnd::Rnd() { _name = eString("rnd"); }

int32_t Rnd::dispatcher(eObject* object, eMsg* message) {
  // This is answered before the object is used, so a class-level query with a null object still
  // learns every declaration.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("rnd");
    e->enumMessage("chooseNumber", &eFloat::typeInfo);
    e->enumMessage("printChosenNumber", nullptr);
    e->enumStatus("random", &eFloat::typeInfo);
    e->enumStatus("isChoosenNumber", &eFloat::typeInfo);
    return 1;
  }
  Rnd* rnd = static_cast<Rnd*>(object);
  // A non-enum message without an instance goes to noHandler.
  if (!rnd) return noHandler(object, message);
  // With x = 10 and a draw of 0.57, the product 5.7 is stored as 5.
  if (message->is("chooseNumber")) {
    eRefMsg* carrier = eKindCast<eRefMsg>(message);
    eFloat* x = carrier ? eKindCast<eFloat>(carrier->_arg) : nullptr;
    if (!x) return noHandler(object, message);
    // One conversion of the exact product; beyond the int range it is held there.
    rnd->_chosenNumber = truncateToInt(double(x->_value) * double(nextRandom()));
    return 1;
  }
  if (message->is("printChosenNumber")) {
    if (scriptLogOn) std::cout << "Rnd::_choosenNumber : " << rnd->_chosenNumber << std::endl;
    return 1;
  }
  return noHandler(object, message);
}

bool Rnd::status(const eString& name, eObject* argument) {
  eFloat* x = eKindCast<eFloat>(argument);
  // True when the draw times x, narrowed to float, is at most 1. With x = 4, a draw of 0.2 gives
  // 0.8 (true) and 0.3 gives 1.2 (false).
  if (x && name.equalsText("random")) return float(double(nextRandom()) * double(x->_value)) <= 1.0f;
  // Compares the truncated argument, so 3.7 matches a chosen 3 and -2.5 matches -2.
  if (x && name.equalsText("isChoosenNumber")) return std::trunc(double(x->_value)) == double(_chosenNumber);
  return Gadget::status(name, argument);
}
