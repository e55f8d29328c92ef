#pragma once
// The command-line option a "parseOption" message carries, for the script
// classes that take options.
#include "core/lang/String.h"

class eMsg;

// The option text; null for any other message.
const eString* optionText(eMsg* message);
