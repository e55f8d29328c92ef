/*
 * Extracts the option string from a "parseOption" message whose reference argument is an eString2;
 * anything else yields null.
 */
#include "jix/OptionText.h"

#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"

const eString* optionText(eMsg* message) {
  if (!message->is("parseOption")) return nullptr;
  const eRefMsg* option = eKindCast<eRefMsg>(message);
  const eString2* text = option ? eKindCast<eString2>(option->_arg.get()) : nullptr;
  return text ? &text->_value : nullptr;
}
