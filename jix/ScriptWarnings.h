#pragma once
// The count of script warnings of the whole run (scriptWarningCount;
// countScriptWarning, which Gadget::warning calls), never reset by the game,
// and the limit that stops a level load when any was reported:
// checkScriptWarnings, fatal "Too many warnings, %i." for the level loader
// under "-wx".
#include <cstdint>

extern int32_t scriptWarningCount;

// One more warning (gadget warnings, missing animations).
void countScriptWarning();
// Fatal "Too many warnings, N." when any warning was counted.
void checkScriptWarnings();
