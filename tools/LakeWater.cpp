#include "tools/LakeWater.h"

#include <cmath>
#include <string>
#include <vector>

#include "anim/BezierSplineNode.h"
#include "anim/Spline.h"
#include "particle/ParticleEmiter.h"
#include "particle/ParticleSet.h"
#include "particle/Rain.h"
#include "particle/Snow.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/MaterialState.h"
#include "render/SurfaceInfo.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tools/DemoEffects.h"
#include "tools/DemoMedia.h"
#include "tools/GameMedia.h"
#include "tools/WavForms.h"

namespace demo {
namespace {

// The rain's streak, the flakes' dot and the ripple ring as their files
// hold them.
constexpr const char* kStreakPicture = "misc/rainDrop.tga";
constexpr const char* kRingPicture = "misc/lakeRing.tga";
constexpr const char* kMotePicture = "misc/lakeMote.tga";

// The float sits on the pool's water east of the platform, where the hero
// walking off the platform's east edge lands; the raft drifts north down
// its spline, pushed east by its lean, and stops at the spline's end.
constexpr float kFloatX = 3150, kFloatY = 1750;
constexpr float kPoolWest = 3000, kPoolEast = kLakePoolEast;
constexpr float kRaftX = 3300, kRaftSouth = 300, kRaftNorth = 2100;

// A white picture of side pixels whose alpha is coverage(x, y) in [0, 1],
// measured from its middle in pixels.
template <class Coverage>
eRef<eBitmap> whitePicture(int32_t side, Coverage coverage) {
  eRef<eBitmap> bitmap = new eBitmap(side, side, eBitmap::RGBA8);
  const float mid = float(side - 1) / 2;
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      const float a = std::fmin(std::fmax(coverage(float(x) - mid, float(y) - mid), 0.0f), 1.0f);
      bitmap->setPixel(x, y, 0xFFFFFFu | uint32_t(std::lround(a * 255)) << 24);
    }
  return bitmap;
}

eRef<eBitmap> streakPicture() {
  return whitePicture(16, [](float x, float) { return 1 - std::fabs(x) / 2; });
}

eRef<eBitmap> ringPicture() {
  return whitePicture(32, [](float x, float y) { return 1 - std::fabs(std::hypot(x, y) - 12) / 2.5f; });
}

eRef<eBitmap> motePicture() {
  return whitePicture(16, [](float x, float y) { return 1.2f - std::hypot(x, y) / 6; });
}

// The ripple ring both the rain and the water circles copy: a flat square
// of side 64 lying on the water, its ring picture blended over it.
eRef<eGroup> ringMesh() {
  eRef<eGroup> root = new eGroup(eString("lakeRing"), nullptr);
  const ePoint3 face[1][4] = {{{-32, -32, 0}, {32, -32, 0}, {32, 32, 0}, {-32, 32, 0}}};
  facesMesh("lakeRingMesh", root, blended(kRingPicture, ringPicture().get()), eBox3{{-32, -32, 0}, {32, 32, 0}}, face,
            1);
  return root;
}

// A one-shot splash: a dozen white drops thrown up in a cone, falling
// back and fading in 15 ticks.
eRef<eParticleEmiter> splash(const char* name) {
  eRef<ePointEmiter> emitter = new ePointEmiter;
  emitter->setName(eString(name));
  emitter->_ctrl._loop = false;
  emitter->_ctrl.setDuration(15);
  emitter->setConeAngle(40);
  emitter->setAzimuthRange(360);
  eParticleSet* set = addSet(emitter.get(), asWritten(kDotPicture, dotPicture().get()).get(), 12, 12, 15, false);
  colours(set, ePoint3(0.9f, 0.95f, 1), ePoint3(0.6f, 0.75f, 0.9f));
  line(set->_colorCtrl->_alphaCurve, 1, 0);
  line(set->_posCtrl->_travelCurve, 2, 0);
  line(set->_posCtrl->_riseCurve, 1, -1);
  line(set->_posCtrl->_sizeCurve, 3, 1);
  set->resetParticles(false);
  set->bakeControllers();
  return emitter.get();
}

// Flakes of the class in the group, their picture blended (a load names
// them "Snow").
void addFlakes(eGroup* group, eSnow* flakes) {
  flakes->setMaterial(blended(kMotePicture, motePicture().get()));
  group->attachChild(flakes, -1);
}

// A noise of the length in samples, as signed 16-bit values, quieter by
// the factor: the rain's hiss and the splash's burst.
std::vector<int16_t> noise(size_t length, double loudness, bool fading, uint32_t seed) {
  std::vector<int16_t> samples(length);
  for (size_t i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double fade = fading ? double(length - i) / double(length) : 1;
    samples[i] = int16_t(double(int32_t(seed >> 16 & 0x7FFF) - 16384) * loudness * fade);
  }
  return samples;
}

bool writeSounds(const std::string& folder) {
  WavSpec rain;
  const std::vector<int16_t> hiss = noise(11025, 0.3, false, 11);
  rain.data = pcm16(hiss);
  rain.sampler = true;
  rain.loopEnd = uint32_t(hiss.size());
  WavSpec burst;
  burst.data = pcm16(noise(5512, 0.7, true, 5));
  const std::vector<uint8_t> a = wavBytes(rain), b = wavBytes(burst);
  return writeMediaFile(folder, "sound/ambients/rain.wav", Bytes(a.begin(), a.end())) &&
         writeMediaFile(folder, "sound/zib/splash.wav", Bytes(b.begin(), b.end()));
}

// The float: a block floating 30 over the water, which sinks under a
// landing (not so far that the hero standing on it goes under) and rises
// once the hero has left. The
// raft: set drifting a second into the level, its ripples trailing it (the
// actor is their bone), stopping at its spline's end.
bool writeFloaters(const std::string& folder) {
  return writeBoxProp(folder, {"lakeFloat", "lakeFloat", "lakeFloatBody", rgb(170, 120, 70), ePoint3(120, 120, 20)}) &&
         writeBoxProp(folder, {"lakeRaft", "lakeRaft", "lakeRaftDeck", rgb(150, 100, 50), ePoint3(60, 90, 6)});
}

}  // namespace

eMaterial* blended(const char* name, const eBitmap* picture) {
  eMaterial* material = new eMaterial(asWritten(name, picture).get());
  material->_name = eString(name);
  material->_flags = uint8_t((material->_flags & ~eMaterial::TRANSPARENCY) | eMaterial::TM_BLEND << 1 |
                             eMaterial::TWO_SIDED);
  material->_state = new eMaterialState;
  material->_state->setLighting(false);
  material->_state->_emissive = ePoint4(1, 1, 1, 1);
  return material;
}

void addLakeWater(eGroup* lit, float water, float bed, float south, float north) {
  // The rain falls only over the lake's open water, its rings on the water:
  // the platform's director turns its group off as the level begins, and
  // the zone over the water turns it on and shows and hides the rain.
  eGroup* wet = new eGroup(eString("rain"), lit);
  eRain* rain = new eRain;
  rain->setMaterial(blended(kStreakPicture, streakPicture().get()));
  wet->attachChild(rain, -1);
  // Under water: the group is enabled while the hero swims (the platform's
  // director disables it as the level begins).
  eGroup* underwater = new eGroup(eString("underwater"), lit);
  addFlakes(underwater, new eBubbleFlakes);
  addFlakes(underwater, new ePlanktonFlakes);

  // The pool: the lake's water and bed east of the platform.
  eRef<eMaterial> poolBed = checkerMaterial("poolBed", rgb(120, 110, 80), rgb(100, 92, 70), 8);
  solidBlock("poolBed", lit, poolBed, ePoint3(kPoolWest, south, bed - 20), ePoint3(kPoolEast, north, bed));
  eRef<eMaterial> pool = checkerMaterial("poolWater", rgb(40, 110, 160), rgb(50, 125, 175), 16);
  pool->_surface.pp = PP_GIRAFFE_WATER;
  solidBlock("poolWater", lit, pool, ePoint3(kPoolWest, south, water - 2), ePoint3(kPoolEast, north, water));
  placeObject(lit, "float", "scripts/lakeFloat.def", ePoint3(kFloatX, kFloatY, water - 10));

  // The raft in a group with the spline it drifts down.
  eGroup* group = new eGroup(eString("raft"), lit);
  eRef<eSpline3D> path = new eSpline3D;
  const ePoint3 from(kRaftX, kRaftSouth, water), to(kRaftX, kRaftNorth, water), third = (to - from) / 3;
  path->addKnot(from, from - third, from + third, eString());
  path->addKnot(to, to - third, to + third, eString());
  path->computeLength();
  eBezierSplineNode* spline = new eBezierSplineNode;
  spline->setName(eString("raft.path"));
  spline->_splines.append(path);
  group->attachChild(spline, -1);
  placeObject(group, "lakeRaft", "scripts/lakeRaft.def", ePoint3(from.x, from.y, water - 6));
}

bool writeLakeWater(const std::string& folder) {
  eKeepCurrentScene keep;
  return writePicture(folder, kStreakPicture, streakPicture().get()) &&
         writePicture(folder, kRingPicture, ringPicture().get()) &&
         writePicture(folder, kMotePicture, motePicture().get()) &&
         writeArchive(folder, "rainDrop.ar", ringMesh().get()) &&
         writeArchive(folder, "water_splash.ar", ringMesh().get()) &&
         writeArchive(folder, "particle/deszcz_krople.ar", splash("rainSplash").get()) &&
         writeArchive(folder, "particle/waterSplash.ar", splash("waterSplash").get()) && writeSounds(folder) &&
         writeFloaters(folder);
}

}  // namespace demo
