#pragma once
// The script library's start-up: after its classes are registered, the
// static gadgets Log, Key and Rnd take pool slots 0, 1 and 2, so every
// script and every archive finds them by class. Running it again adds none twice.
void linkScriptLibrary();
