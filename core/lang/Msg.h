#pragma once
// The named message that objects send each other (eMsg: a name, an uncounted
// sender and an archive-only int field). The typed forms (TypedMsg) add one
// argument, in _arg: eFloatMsg, eStringMsg, ePoint3Msg, eBoolMsg, eIntMsg,
// eBoxMsg, eQuatMsg, eRefMsg, eObjectMsg and eRangeMsg.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"

class eMsg : public eRefCounter {
  E_DECLARE_CLASS(eMsg);

 public:
  eMsg() = default;
  // Shares the name's block.
  explicit eMsg(const eString& name) : _name(name) {}

  // The test every dispatcher uses: the name equals text byte for byte.
  bool is(const char* text) const { return _name.equalsText(text); }
  eString getName() const { return _name; }

  // The name, the int field and the sender (written in full when the archive
  // does not hold it yet; a loaded sender that nothing holds is dropped).
  void serialize(eArchive& ar) override;

  eString _name;
  // Set by send; not counted, the message does not keep its sender alive.
  eObject* _sender = nullptr;
  // Kept only for the archive form.
  int32_t _tag = 0;
};

// Sends a message made for this one send (a `new eMsg`): held while it is
// delivered, so a receiver that keeps it keeps it alive, and freed after.
inline int32_t sendHeld(eObject* from, eObject* to, eMsg* message) {
  const eRef<eMsg> held = message;
  return from->send(to, held.get());
}
