/*
 * Unpacks script message arguments, yielding null whenever the message or its carried box is of
 * another kind; results point into the box the message holds.
 */
#include "scene/MsgArgs.h"

#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"

eObject* refMsgObject(eMsg* message) {
  eRefMsg* m = eKindCast<eRefMsg>(message);
  return m ? m->_arg.get() : nullptr;
}

const eString* refMsgString(eMsg* message) {
  eString2* box = eKindCast<eString2>(refMsgObject(message));
  return box ? &box->_value : nullptr;
}

const float* refMsgFloat(eMsg* message) {
  eFloat* box = eKindCast<eFloat>(refMsgObject(message));
  return box ? &box->_value : nullptr;
}
