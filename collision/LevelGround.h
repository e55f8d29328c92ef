#pragma once
// The extent of a level's ground: the union of the scene's registered STATIC
// boxes (the level's own geometry; actors, probes and sensors have boxes of
// other kinds) whose nodes collide with something. The hero's fall limit lies
// below it, and the program's edge switch places the hero beyond its sides.
// A walk over the box table: meant for once a level, not every frame.
#include "core/math/Box3.h"

class eScene;

// False, with the box left alone, when the scene has no such box.
bool levelGroundBounds(eScene& scene, eBox3& bounds);
