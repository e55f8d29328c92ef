#include "tools/LakeBinoculars.h"

#include <cmath>

#include "anim/ComponentCtrl.h"
#include "anim/LeafCtrl.h"
#include "anim/Track.h"
#include "render/Bitmap.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tools/DemoMedia.h"
#include "tools/GameMedia.h"
#include "tools/LakeWater.h"

namespace demo {
namespace {

constexpr const char* kBinocularsPicture = "misc/lakeBinoculars.tga";
// The 2D layer's units; the mask covers them whole once down.
constexpr float kBinocularsWidth = 640, kBinocularsHeight = 480;
// The mask comes down over the screen in this many frames.
constexpr float kBinocularsSlide = 4;

// Black, clear within two overlapping circles across the middle (centres
// at 0.3 and 0.7 of the width, radius 150 of 640), stretched over a square
// of texels (a texture's sides are powers of two).
eRef<eBitmap> binocularsPicture() {
  constexpr int32_t kSide = 128;
  eRef<eBitmap> bitmap = new eBitmap(kSide, kSide, eBitmap::RGBA8);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      const float px = (float(x) + 0.5f) * kBinocularsWidth / kSide, py = (float(y) + 0.5f) * kBinocularsHeight / kSide;
      const bool clear = std::hypot(px - 192, py - 240) < 150 || std::hypot(px - 448, py - 240) < 150;
      bitmap->setPixel(x, y, clear ? 0x00000000u : 0xFF000000u);
    }
  return bitmap;
}

// The pivot's one track, "open", moves it from a screen above down onto
// the screen: shown, the mask slides in; played back, out again.
eRef<ePivot> binocularsOverlay() {
  eRef<ePivot> pivot = new ePivot(eString("binoculars"), nullptr);
  const ePoint3 face[1][4] = {
      {{0, 0, 0}, {kBinocularsWidth, 0, 0}, {kBinocularsWidth, kBinocularsHeight, 0}, {0, kBinocularsHeight, 0}}};
  facesMesh("binocularsMask", pivot, blended(kBinocularsPicture, binocularsPicture().get()),
            eBox3{{0, 0, 0}, {kBinocularsWidth, kBinocularsHeight, 0}}, face, 1);
  eRef<eLeafCtrl<ePoint3Key>> slide = new eLeafCtrl<ePoint3Key>;
  const ePoint3 drop(0, kBinocularsHeight, 0);
  for (const float t : {0.0f, kBinocularsSlide}) {
    ePoint3Key key;
    key.time = t;
    key.value = drop * (t / kBinocularsSlide) - drop;
    key.inTangent = key.outTangent = drop;
    slide->_keys.append(key);
  }
  eSRPCombineCtrl* combine = new eSRPCombineCtrl;
  combine->setPosCtrl(slide.get());
  pivot->setSRPCtrl(combine);
  pivot->_flags &= ~NF_CTRL_AS_CHANGE;  // the track gives the whole place
  pivot->_tracks.append(new eTrack(eString("open"), 0, kBinocularsSlide, LT_SINGLE));
  return pivot;
}

}  // namespace

bool writeLakeBinoculars(const std::string& folder) {
  eKeepCurrentScene keep;
  return writePicture(folder, kBinocularsPicture, binocularsPicture().get()) &&
         writeArchive(folder, "binoculars.ar", binocularsOverlay().get());
}

}  // namespace demo
