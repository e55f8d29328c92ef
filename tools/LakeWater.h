#pragma once
// The lake level's weather and water: rain over the whole level, bubbles
// and plankton shown while the hero swims, and east of the platform a pool
// holding a float that sinks under the hero's landing and a raft that
// drifts down a spline trailing ripple rings.
#include <string>

class eBitmap;
class eGroup;
class eMaterial;

namespace demo {

// The pool east of the platform ends here, where the course's last shore
// begins.
constexpr float kLakePoolEast = 8000;

// Unlit and blended over what lies behind, at the picture's full colour,
// which is written as the file name.
eMaterial* blended(const char* name, const eBitmap* picture);

// The rain, the flakes, and the pool east of the platform (its water's top
// and bed at the lake's, from south to north) with the float and the raft,
// under lit.
void addLakeWater(eGroup* lit, float water, float bed, float south, float north);

// The files they read: the ring, the splashes, the rain's sound, the
// float's and the raft's meshes and scripts; false on the first failure.
bool writeLakeWater(const std::string& folder);

}  // namespace demo
