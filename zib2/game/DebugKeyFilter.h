#pragma once
// The product's keyboard filter in front of the game application's debug keys
// (passesDebugKeyFilter): the game itself is steered through the input
// bindings, so the keyboard callback only serves developers: developer mode
// only, and then "!" and "@", and Enter and space while isCameraDebugOn.
#include <cstdint>

// True when the key may reach eGameApplication::onKey: only in developer
// mode, and then "!" and "@", and Enter and space while the camera's debug
// view is on. A passing space writes " space toggled " to standard error.
bool passesDebugKeyFilter(int32_t key);
