#pragma once
// The demo level's effects (tools/DemoEffects, in gamemedia): the spark burst
// the enemy strikes with, the ember fountain over the finish zone and the snow
// around the camera. The media writer writes the two effect archives and their
// texture, the level builder hangs the embers and the snow into the level (one
// call each). The two effect archives' root is the emitter, their sets textured
// by the project's 16 x 16 "particle/demo_dot.tga" (written by the TGA writer,
// read back into the archives): the sparks
// "build/win32/particle/demo_sparks.ar" (one-shot ePointEmiter, cone 30, clock
// of 60; one additive eParticleSet, max 64, rate 4, life 30, white to orange,
// alpha 1 to 0, travel 3 to 0, size 8 to 2), owned by the enemy's
// eParticleManager "sparks" (the particle name "particle/demo_sparks.ar" below
// the build path, "maxNumParticles" 2, "attachToSceneRoot", offset 50 ahead and
// 50 up), to which "strike" sends "attachTo" with the node reference "self"
// ("."); the embers "particle/demo_embers.ar" (looping ePlaneEmiter) under the
// PARTICLE proxy "embers" (file "demo_embers.ar": particle proxies load below
// "particle/") 120 over the middle of the "finish" zone. The snow is an eSnow
// "snow", the scene's last child, whose material (additive) carries
// "particle/demo_flake.tga".
#include <cstdint>
#include <string>

#include "core/lang/Ref.h"

class eBitmap;
class eMaterial;
class eLinearCtrl;
class eParticleEmiter;
class eParticleSet;
class eScene;
struct ePoint3;

namespace demo {

// The effects' names as the engine asks for them: the sparks' through the
// enemy's particle manager (below the build path), the embers' through a
// particle proxy of the level (the file "particle/demo_embers.ar").
inline constexpr const char* kSparksFile = "particle/demo_sparks.ar";
inline constexpr const char* kEmbersName = "demo_embers.ar";
// The sparks' particle texture, and the snow's.
inline constexpr const char* kDotPicture = "particle/demo_dot.tga";
inline constexpr const char* kFlakePicture = "particle/demo_flake.tga";

// The sparks' particle set: its maximum and the particles a tick it makes
// until it has made them all, each living 30 ticks.
inline constexpr int kSparkMax = 64;
inline constexpr float kSparkRate = 4;
inline constexpr float kSparkLife = 30;

// The sparks stand where the enemy's particle manager puts them: this far
// in front of its body (its forward is -Y) and this high over its feet.
inline constexpr float kSparkAhead = 50;
inline constexpr float kSparkHeight = 50;

// The embers' place: over the middle of the finish zone, this high over
// its floor.
inline constexpr float kEmbersHeight = 120;

// The parts of an effect: the dot as its file holds it, a particle set of
// the rule (rate a tick, maximum, life in ticks, looping) textured
// additively under the emitter, a curve from a value at birth to one at
// death, and the colour curve from birth to death.
eRef<eBitmap> dotPicture();
eRef<eBitmap> asWritten(const char* name, const eBitmap* picture);
// A material of the picture drawn additively: what lies behind shines
// through, black adds nothing.
eMaterial* additive(eBitmap* picture);
eParticleSet* addSet(eParticleEmiter* emitter, eBitmap* picture, float rate, int32_t max, float life, bool loop);
void line(eLinearCtrl& curve, float from, float to);
void colours(eParticleSet* set, const ePoint3& from, const ePoint3& to);

// The two effect archives and the two textures below folder; false on failure.
bool writeEffects(const std::string& folder);

// The embers over the level's "finish" zone and the snow, the last child of
// the scene, so that it is drawn over everything else.
void addEffects(eScene* scene);

}  // namespace demo
