#include "core/lang/Msg.h"

#include "core/io/Archive.h"

E_DEFINE_CLASS(eMsg, "eMsg", 0x1020F040, &eRefCounter::typeInfo, zeroFilled, noHandler)

void eMsg::serialize(eArchive& ar) {
  ar.serializeString(_name);
  ar.serialize(_tag);
  // A stored sender that nothing else holds is not kept for the message.
  ar.serializeObjectWeak(&_sender);
}
