/*
 * Defines the records of the one-argument message classes and the archive form of those whose
 * argument is stored. Every record is zero-filled with noHandler. eObjectMsg's parent is eRefMsg,
 * so a kind test against eRefMsg's record also accepts it. Each serialize stores the base message
 * part and then the argument.
 */
#include "core/lang/TypedMsg.h"

#include "core/io/Archive.h"

E_DEFINE_CLASS(eFloatMsg, "eFloatMsg", 0x1020F041, &eMsg::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eStringMsg, "eStringMsg", 0x1020F042, &eMsg::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(ePoint3Msg, "ePoint3Msg", 0x1020F044, &eMsg::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eBoolMsg, "eBoolMsg", 0x1020F045, &eMsg::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eIntMsg, "eIntMsg", 0x1020F046, &eMsg::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eBoxMsg, "eBoxMsg", 0x1020F047, &eMsg::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eQuatMsg, "eQuatMsg", 0x1020F048, &eMsg::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eRefMsg, "eRefMsg", 0x1020F049, &eMsg::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eObjectMsg, "eObjectMsg", 0x1020F050, &eRefMsg::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eRangeMsg, "eRangeMsg", 0x1020F051, &eMsg::typeInfo, zeroFilled, noHandler)

void eFloatMsg::serialize(eArchive& ar) {
  // The base part goes first so that loading reads fields in the order saving wrote them.
  eMsg::serialize(ar);
  ar.serialize(_arg);
}

void eStringMsg::serialize(eArchive& ar) {
  eMsg::serialize(ar);
  // The string goes through the archive's string entry rather than the plain value form.
  ar.serializeString(_arg);
}

void eBoolMsg::serialize(eArchive& ar) {
  eMsg::serialize(ar);
  ar.serialize(_arg);
}

void eIntMsg::serialize(eArchive& ar) {
  eMsg::serialize(ar);
  ar.serialize(_arg);
}

void eRefMsg::serialize(eArchive& ar) {
  eMsg::serialize(ar);
  // The argument held before is released before the one read is counted.
  if (ar.isLoading()) _arg = nullptr;
  ar.serializeRef(_arg);
}
