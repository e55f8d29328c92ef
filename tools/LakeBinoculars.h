#pragma once
// The lake hero's binoculars: the mask its follow camera shows in the 2D
// layer while the player looks through the subjective view.
#include <string>

namespace demo {

// "binoculars.ar" (a pivot whose one track slides a black mask with two
// round eyepieces down over the screen) and the mask's picture below
// folder; false on the first failure.
bool writeLakeBinoculars(const std::string& folder);

}  // namespace demo
