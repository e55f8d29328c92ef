#include "jix/When.h"

#include "core/lang/Msg.h"

E_DEFINE_CLASS(When, "When", 0x0002200D, &eRefCounter::typeInfo, abstract, noHandler)
E_DEFINE_CLASS(GadgetClassWhen, "GadgetClassWhen", 0x0002201D, &When::typeInfo, zeroFilled, noHandler)

bool When::match(eMsg* message, Actor*) { return message->_name == _message; }

bool GadgetClassWhen::match(eMsg* message, Actor* actor) {
  return When::match(message, actor) && message->_sender && message->_sender->isKindOf(_gadgetClass);
}
