#pragma once
// The snow level's sky: a box of two blues round the observer, drawn behind
// everything from a depthless group of its own far distance, which its
// actor's sky gadget makes and keeps at the observer.
#include <string>

class eScene;

namespace demo {

// The sky's actor, a child of the scene itself.
void addSnowSky(eScene* scene);

// The sky's mesh and script; false on failure.
bool writeSnowSky(const std::string& folder);

}  // namespace demo
