#include "tools/DemoEffects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "collision/Zone.h"
#include "particle/ParticleEmiter.h"
#include "particle/ParticleSet.h"
#include "particle/Snow.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/bmpio.h"
#include "scene/Cache.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "tools/DemoMedia.h"

namespace demo {
namespace {

constexpr int32_t kSide = 16;

// A white 16 x 16 picture whose alpha is the shape: coverage(x, y) in [0, 1]
// at each pixel centre, measured from the picture's middle.
template <class Coverage>
eRef<eBitmap> whiteShape(Coverage coverage) {
  eRef<eBitmap> bitmap = new eBitmap(kSide, kSide, eBitmap::RGBA8);
  const float mid = (kSide - 1) / 2.0f;
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      const float a = std::clamp(coverage(float(x) - mid, float(y) - mid), 0.0f, 1.0f);
      bitmap->setPixel(x, y, 0xFFFFFFu | uint32_t(std::lround(a * 255)) << 24);
    }
  return bitmap;
}

}  // namespace

// A round dot, opaque in its middle and fading out at a third of the
// picture's width from it, so that sparks side by side stay apart.
eRef<eBitmap> dotPicture() {
  return whiteShape([](float x, float y) {
    const float r = std::sqrt(x * x + y * y) / (kSide / 2.0f);
    return 1.3f - 2.2f * r;
  });
}

namespace {

// A flake: a bright core and six arms.
eRef<eBitmap> flakePicture() {
  return whiteShape([](float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    if (r > kSide / 2.0f) return 0.0f;
    float arm = 1e9f;
    for (const float degrees : {0.0f, 60.0f, 120.0f}) {
      const float t = degrees * float(M_PI) / 180;
      arm = std::min(arm, std::abs(x * std::sin(t) - y * std::cos(t)));
    }
    return std::max(1.5f - r / 2, (1.2f - arm) * (1 - r / (kSide / 2.0f)) * 1.5f);
  });
}

}  // namespace

// The picture as the engine's TGA writer writes it under the name and its
// reader reads it back: the archives carry the file's pixels and name.
eRef<eBitmap> asWritten(const char* name, const eBitmap* picture) {
  const std::vector<uint8_t> bytes = tgaEncode(name, picture);
  return tgaDecode(name, bytes.data(), int32_t(bytes.size()));
}

namespace {

bool writePicture(const std::string& folder, const char* name, const eBitmap* picture) {
  const std::vector<uint8_t> bytes = tgaEncode(name, picture);
  return !bytes.empty() && writeMediaFile(folder, name, Bytes(bytes.begin(), bytes.end()));
}

}  // namespace

eMaterial* additive(eBitmap* picture) {
  eMaterial* material = new eMaterial(picture);
  material->_name = picture->_name;
  material->_flags = uint8_t((material->_flags & ~eMaterial::TRANSPARENCY) | eMaterial::TM_ADDITIVE << 1);
  return material;
}

// A curve through two keys, at the start and the end of the life.
void line(eLinearCtrl& curve, float from, float to) {
  curve.clearKeys();
  curve.addKey(0, from);
  curve.addKey(1, to);
}

// One particle set of the rule under the emitter, textured additively.
eParticleSet* addSet(eParticleEmiter* emitter, eBitmap* picture, float rate, int32_t max, float life, bool loop) {
  eParticleSet* set = new eParticleSet;
  set->setName(eString(emitter->getName()) + "Set");
  set->_rate = rate;
  set->_maxCount = max;
  set->_life = life;
  set->_loop = loop;
  set->setMaterial(additive(picture));
  emitter->attachChild(set, -1);
  return set;
}

// The colour curve from one colour at birth to another at death.
void colours(eParticleSet* set, const ePoint3& from, const ePoint3& to) {
  e3fCtrl& curve = set->_colorCtrl->_colorCurve;
  curve.removeKey(0);
  curve.removeKey(1);
  curve.addKey(0, from);
  curve.addKey(1, to);
}

namespace {

// The spark burst: a one-shot point emitter throwing its particles up in a
// cone of 30 degrees, white turning orange as they slow down, shrink and
// fade. It makes its 64 sparks in 16 ticks and is done 60 ticks after its
// start, when the last has died.
eRef<eParticleEmiter> sparks(eBitmap* dot) {
  eRef<ePointEmiter> emitter = new ePointEmiter;
  emitter->setName(eString("demoSparks"));
  emitter->_ctrl._loop = false;
  emitter->_ctrl.setDuration(60);
  emitter->setConeAngle(30);
  emitter->setAzimuthRange(360);
  eParticleSet* set = addSet(emitter.get(), dot, kSparkRate, kSparkMax, kSparkLife, false);
  set->_speedVariation = 0.4f;
  colours(set, ePoint3(1, 1, 1), ePoint3(1, 0.45f, 0));
  line(set->_colorCtrl->_alphaCurve, 1, 0);
  line(set->_posCtrl->_travelCurve, 3, 0);
  line(set->_posCtrl->_riseCurve, 0, 0);
  line(set->_posCtrl->_sizeCurve, 8, 2);
  set->resetParticles(false);
  set->bakeControllers();
  return emitter.get();
}

// The ember fountain: a looping rectangle over the finish zone from which
// glowing embers drift up, yellow cooling to red, fading in and out.
eRef<eParticleEmiter> embers(eBitmap* dot) {
  eRef<ePlaneEmiter> emitter = new ePlaneEmiter;
  emitter->setName(eString("demoEmbers"));
  emitter->_ctrl._loop = true;
  emitter->setWidth(600);
  emitter->setHeight(160);
  emitter->setConeAngle(20);
  emitter->setAzimuthRange(360);
  eParticleSet* set = addSet(emitter.get(), dot, 1.5f, 96, 60, true);
  set->_lifeVariation = 0.3f;
  set->_sizeVariation = 0.3f;
  set->_speedVariation = 0.5f;
  colours(set, ePoint3(1, 0.85f, 0.3f), ePoint3(0.9f, 0.15f, 0.05f));
  eLinearCtrl& alpha = set->_colorCtrl->_alphaCurve;
  alpha.clearKeys();
  alpha.addKey(0, 0);
  alpha.addKey(0.2f, 1);
  alpha.addKey(1, 0);
  line(set->_posCtrl->_travelCurve, 2, 0.5f);
  line(set->_posCtrl->_riseCurve, 0, 0);
  line(set->_posCtrl->_sizeCurve, 14, 6);
  set->resetParticles(false);
  set->bakeControllers();
  return emitter.get();
}

// The object as an archive of the engine's writer below folder.
bool writeObject(const std::string& folder, const std::string& name, eObject* object) {
  return writeMediaFile(folder, name.c_str(), archiveBytes(object));
}

}  // namespace

bool writeEffects(const std::string& folder) {
  eKeepCurrentScene keep;
  const eRef<eBitmap> dot = dotPicture();
  if (!writePicture(folder, kDotPicture, dot.get()) || !writePicture(folder, kFlakePicture, flakePicture().get()))
    return false;
  const eRef<eBitmap> texture = asWritten(kDotPicture, dot.get());
  return writeObject(folder, std::string("build/win32/") + kSparksFile, sparks(texture.get()).get()) &&
         writeObject(folder, std::string("particle/") + kEmbersName, embers(texture.get()).get());
}

void addEffects(eScene* scene) {
  const eBoxZone* finish = eKindCast<eBoxZone>(scene->findNodeByName(eString("finish")));
  if (finish) {
    eProxy* proxy = new eProxy;
    proxy->setName(eString("embers"));
    proxy->_category = eProxy::PARTICLE;
    proxy->_fileName = eString(kEmbersName);
    eSRP at = eSRP::identity();
    at.position = (finish->_box.min + finish->_box.max) * 0.5f;
    at.position.z = finish->_box.min.z + kEmbersHeight;
    proxy->setLocal(at);
    scene->attachChild(proxy, -1);
  }
  // The flakes' texture travels in the snow's record, read from its file.
  const eRef<eBitmap> flake = asWritten(kFlakePicture, flakePicture().get());
  eSnow* snow = new eSnow;
  snow->setName(eString("snow"));
  snow->setMaterial(additive(flake.get()));
  scene->attachChild(snow, -1);
}

}  // namespace demo
