#pragma once
// The argument boxes that scripts send in object messages.
#include "core/lang/String.h"

class eObject;
class eMsg;

// The object an object message carries, or null.
eObject* refMsgObject(eMsg* message);
// The string of a carried string box, or null.
const eString* refMsgString(eMsg* message);
// The number of a carried number box, or null.
const float* refMsgFloat(eMsg* message);
