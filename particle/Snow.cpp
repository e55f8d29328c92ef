/*
 * Ambient flake systems built on particle geometry. initFlakes runs after every archive pass and
 * every clone: it fills one state per flake, plus four particle slots per flake with default
 * colours, sizes and rotations. Each frame innerDraw refills only the slot positions and alphas,
 * working from those states, the animation time and the observer. The dispatcher only moves the
 * target alpha or the enabled flag, and innerDraw steps the visible alpha toward that target.
 * Subclasses set their constants in their constructors and overwrite slot colours and sizes after
 * calling the base initFlakes, because the base resets every slot.
 */
#include "particle/Snow.h"

#include <cmath>

#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Random.h"
#include "particle/ParticleSet.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "scene/Scene.h"

// Every class uses eSnow::dispatcher. eBubbleFlakes and ePlanktonFlakes derive from
// eForrestFlakes, so whatever their constructors leave alone comes from it: eBubbleFlakes keeps
// 100 flakes, group size 10 and follow divisor 2, and ePlanktonFlakes keeps 100 flakes and follow
// divisor 2.
E_DEFINE_CLASS(eSnow, "eSnow", 0x0333A7F7, &eParticleGeometry::typeInfo, plain, eSnow::dispatcher)
E_DEFINE_CLASS(eLavaFlakes, "eLavaFlakes", 0x0323A7F9, &eSnow::typeInfo, plain, eSnow::dispatcher)
E_DEFINE_CLASS(eForrestFlakes, "eForrestFlakes", 0x0323A7F7, &eSnow::typeInfo, plain, eSnow::dispatcher)
E_DEFINE_CLASS(eBubbleFlakes, "eBubbleFlakes", 0x0323A7E8, &eForrestFlakes::typeInfo, plain, eSnow::dispatcher)
E_DEFINE_CLASS(ePlanktonFlakes, "ePlanktonFlakes", 0x0323A7E7, &eForrestFlakes::typeInfo, plain, eSnow::dispatcher)

namespace {

constexpr const char* kSnowMessages[] = {"showSystem", "hideSystem"};

// The bounding sphere that keeps the node from ever being culled.
constexpr float kNeverCulled = 1000000;
// Fading per tick: out five times as fast as in; below kFadedOut with a
// target below kHidden the node disables itself.
constexpr float kFadeOutRate = 0.1f;
constexpr float kFadeInRate = 0.02f;
constexpr float kFadedOut = 0.0001f;
constexpr float kHidden = 0.01f;
// The box's base lies this far below the observer.
constexpr float kBaseDrop = 256;

// Lies in [0, 1) for negative input too: frac(-0.25) is 0.75 and frac(2.25) is 0.25.
float frac(float v) { return v - std::floor(v); }

}  // namespace

float flakeSin(float degrees) { return sinCos16(binaryAngleOfDegrees(degrees)).sin; }
float flakeCos(float degrees) { return sinCos16(binaryAngleOfDegrees(degrees)).cos; }

int32_t eSnow::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* name : kSnowMessages) e->enumMessage(name, nullptr);
    return eNode::dispatcher(object, message);
  }
  // This option is class-level, so it is handled before any object is used; only "-lqae" is taken,
  // and other options go to the node.
  if (message->is("parseOption")) {
    const eRefMsg* option = eKindCast<eRefMsg>(message);
    const eString2* text = option ? eKindCast<eString2>(option->_arg.get()) : nullptr;
    if (text && text->_value.equalsText("-lqae")) {
      setLowQualityParticles(true);
      return 1;
    }
    return eNode::dispatcher(object, message);
  }
  eSnow* self = static_cast<eSnow*>(object);
  if (!self) return eNode::dispatcher(object, message);
  // Showing sets NF_ENABLED again because innerDraw clears it after a fade-out. Hiding only lowers
  // the target, so the flakes fade over later frames before the node disables itself.
  if (message->is("showSystem")) {
    self->setFlag(NF_ENABLED);
    self->_targetAlpha = 1;
  } else if (message->is("hideSystem")) {
    self->_targetAlpha = 0;
  } else {
    return eNode::dispatcher(object, message);
  }
  return 1;
}

eSnow::eSnow() { setFlag(NF_NO_VFC); }

// Copies settings and alphas only. Flake states and slot contents are left to cloneFlakes, whose
// initFlakes rebuilds them.
eSnow::eSnow(const eSnow& source, eCloner& cloner)
    : eParticleGeometry(source, cloner),
      _flakeCount(source._flakeCount),
      _groupSize(source._groupSize),
      _cycleLength(source._cycleLength),
      _fallAcceleration(source._fallAcceleration),
      _boxSize(source._boxSize),
      _verticalOffset(source._verticalOffset),
      _followDivisor(source._followDivisor),
      _speedSpread(source._speedSpread),
      _systemAlpha(source._systemAlpha),
      _targetAlpha(source._targetAlpha) {
  setFlag(NF_NO_VFC);
}

eObject* eSnow::clone(eCloner& cloner) { return cloneFlakes(*this, cloner); }
eObject* eLavaFlakes::clone(eCloner& cloner) { return cloneFlakes(*this, cloner); }
eObject* eForrestFlakes::clone(eCloner& cloner) { return cloneFlakes(*this, cloner); }
eObject* eBubbleFlakes::clone(eCloner& cloner) { return cloneFlakes(*this, cloner); }
eObject* ePlanktonFlakes::clone(eCloner& cloner) { return cloneFlakes(*this, cloner); }

void eSnow::serialize(eArchive& ar) {
  eGeometry::serialize(ar);
  // The geometry record holds no flake data, so states and slots are regenerated after the archive
  // pass.
  initFlakes(false);
}

// Example: eSnow's 500 flakes in groups of 100 give 20 groups of 25, so all 500 are handled;
// ePlanktonFlakes' 100 in groups of 5 give 80 groups of 1, so 80.
int32_t eSnow::handledFlakes() const { return (4 * _flakeCount / _groupSize) * (_groupSize / 4); }

// Angles are in degrees: x swings by up to 80 units at 2 degrees per tick and y at 1.4, with each
// group's phase set by its index.
ePoint3 eSnow::groupDrift(float t, int32_t j) {
  const float fj = float(j);
  return ePoint3(80 * flakeSin(2 * t + 16 * fj), 80 * flakeCos(1.4f * t + 10 * fj), 0);
}

void eSnow::initFlakes(bool) {
  _numParticles = 0;
  if (lowQualityParticles()) _flakeCount /= 2;
  const int32_t p = 4 * _flakeCount;
  setCapacity(p);
  _flakeStates.setCount(_flakeCount);
  const float t = _cycleLength;
  for (int32_t n = 0; n < _flakeCount; ++n) {
    const float q = float(n) / float(_flakeCount + 1);
    ePoint4& s = _flakeStates[n];
    s.x = nextRandom();
    s.y = nextRandom();
    // z equals the sum buildFlakes subtracts at cycle = T, so over one cycle a flake falls from z
    // exactly back to 0, before the vertical offset is applied. Example (eSnow, n = 0): 120 x 120
    // x 0.0001 / 2 = 0.72. A negative fall acceleration makes z negative, and the flake rises to 0
    // instead.
    s.z = t * (q * _speedSpread) + t * (t * _fallAcceleration / 2);
    s.w = nextRandom();
  }
  const float half = std::sqrt(0.5f);  // sine and cosine of 45 degrees
  for (int32_t i = 0; i < p; ++i) {
    _particleColors[i] = ePoint4(1, 1, 1, 0);
    // Alpha stays 0 until buildFlakes places the flake. w is the slot size, from 8 up to just
    // under 12, and buildFlakes keeps it.
    _particleCenters[i] = ePoint4(1, 1, 1, 8 + 4 * float(i) / float(p + 1));
    _particleRotations[i] = ePoint4(0, 0, half, half);
  }
  setFlag(NF_NO_VFC | NF_BOX_FIXED);
  setBoundSphere(eSphere{{0, 0, 0}, kNeverCulled});
  setName(eString("Snow"));
}

void eSnow::installMaterial(const char* texture, int32_t transparencyMode) {
  eRef<eBitmap> bitmap = eBitmap::load(texture);
  eRef<eMaterial> material = new eMaterial(bitmap.get());
  material->_flags = uint8_t((material->_flags & ~eMaterial::TRANSPARENCY) | (transparencyMode << 1));
  setMaterial(material);
}

void eSnow::createMaterial() { installMaterial("misc/spark_zielony.tga", eMaterial::TM_ADDITIVE); }

void eSnow::innerDraw(eDrawContext& context) {
  // This check uses the alpha from before this frame's step, so a system that reaches 0 still
  // draws once more, invisibly, before it is disabled.
  if (_systemAlpha < kFadedOut && _targetAlpha < kHidden) clearFlag(NF_ENABLED);
  // The alpha is clamped at the target. Example with dt 1: fading out from 1 takes 10 frames, and
  // fading in from 0 takes 50.
  if (_systemAlpha != _targetAlpha) {
    const float dt = eScene::currentStep();
    if (_systemAlpha > _targetAlpha) {
      _systemAlpha -= kFadeOutRate * dt;
      if (_systemAlpha < _targetAlpha) _systemAlpha = _targetAlpha;
    } else {
      _systemAlpha += kFadeInRate * dt;
      if (_systemAlpha > _targetAlpha) _systemAlpha = _targetAlpha;
    }
  }
  buildFlakes(context);
  ++context._visibleObjects;
  eParticleGeometry::innerDraw(context);
}

void eSnow::buildFlakes(eDrawContext& context) {
  _numParticles = 0;
  const eObserver* observer = context._observer;
  if (!observer) return;
  const float t = context._animTime;
  const ePoint3 c = observer->getLocal().position;
  const ePoint3 d = observer->getLocal().rotation.rotate(ePoint3(0, 1, 0));
  const float s = _boxSize;
  const float count1 = float(_flakeCount + 1);

  // Remainders below are taken of positive numbers: a positive shift keeps
  // only its fraction, ten whole boxes down.
  ePoint3 shift(c.x / (s * _followDivisor), c.y / (s * _followDivisor), _verticalOffset);
  // Example: c.x = 3000, S = 2000 and k = 1 give 1.5, which is kept as 0.5 - 10 = -9.5. After frac
  // below, that wraps each flake exactly as 1.5 would.
  if (shift.x > 0) shift.x = frac(shift.x) - 10;
  if (shift.y > 0) shift.y = frac(shift.y) - 10;
  const ePoint3 base(c.x, c.y, c.z - kBaseDrop);

  // Flakes without states (never initialised) or past the slots are not placed.
  const int32_t slots = capacity();
  const int32_t groups = 4 * _flakeCount / _groupSize;
  const int32_t perGroup = _groupSize / 4;
  int32_t n = 0;
  int32_t out = 0;
  for (int32_t j = 0; j < groups; ++j) {
    ePoint3 a = groupDrift(t, j);
    // The three extra quads of each flake sit at these offsets from it. They are built from the
    // drift alone, before a gets the base.
    const ePoint3 o1(0.1f * s - a.x, -0.1f * s - a.y, a.z);
    const ePoint3 o2(a.x - 0.1f * s, a.y - 0.1f * s, -a.z);
    const ePoint3 o3(a.y + 0.1f * s, 0.1f * s - a.x, a.z);
    a += base;
    for (int32_t m = 0; m < perGroup; ++m, ++n) {
      if (n >= _flakeStates.count || out + 4 > slots) break;
      const ePoint4& state = _flakeStates[n];
      // Position in the cycle, in ticks. Example: with T = 120, w = 0.25 and t = 90 the sum is 1,
      // so the flake is starting a new cycle at 0.
      const float cycle = frac(state.w + t / _cycleLength) * _cycleLength;
      ePoint3 p = state.xyz() - shift;
      p.x = frac(p.x);
      p.y = frac(p.y);
      const float fall = cycle * (_fallAcceleration * cycle / 2 + float(n) * _speedSpread / count1);
      // Maps the wrapped unit square onto [-1, 1); after scaling by S below, the box spans 2S
      // across.
      p.x = 2 * p.x - 1;
      p.y = 2 * p.y - 1;
      p.z -= fall;
      const float edge = 2 * cycle / _cycleLength - 1;
      const float edge2 = edge * edge;
      // Fades to 0 at the cycle's start and end and at the box's side edges. Example: at mid-cycle
      // with x = 0.5 and y = 0, alpha is 0.75.
      const float alpha = (1 - edge2 * edge2) * (1 - p.x * p.x) * (1 - p.y * p.y);
      const ePoint3 at = ePoint3(p.x * s, p.y * s, p.z * s / 2) + a;
      if (dot(at - c, d) <= 0) continue;  // behind the view plane: the slots go to the next flake
      const float shown = alpha * _systemAlpha;
      _particleColors[out].w = shown;
      const ePoint3 places[4] = {at, at + o1, at + o2, at + o3};
      for (int32_t k = 0; k < 4; ++k) {
        ePoint4& centre = _particleCenters[out + k];
        centre = ePoint4(places[k].x, places[k].y, places[k].z, centre.w);
        _particleColors[out + k].w = shown;
      }
      out += 4;
    }
  }
  _numParticles = out;
  buildQuads(context, out);
}

eLavaFlakes::eLavaFlakes() {
  _flakeCount = 400;
  _groupSize = 100;
  _cycleLength = 300;
  _fallAcceleration = 0.000002f;
  _boxSize = 512;
  _verticalOffset = 0;
  _followDivisor = 12;
  _speedSpread = 0.0045f;
}

void eLavaFlakes::initFlakes(bool flag) {
  eSnow::initFlakes(flag);
  const int32_t p = capacity();
  for (int32_t i = 0; i < p; ++i) {
    const float d1 = nextRandom();
    const float d2 = nextRandom();
    const float d3 = nextRandom();
    // Colours come from three random draws per slot, with alpha 0 until a flake is placed. Sizes
    // rise with the slot index from 1 towards 3, replacing the base 8 to 12.
    _particleColors[i] = ePoint4(0.4f + 0.6f * d3, 0.4f * d2, 0.3f * d1, 0);
    _particleCenters[i].w = 1 + 2 * float(i) / float(p);
  }
}

void eLavaFlakes::createMaterial() { installMaterial("misc/spark_Szary.bmp", eMaterial::TM_ADDITIVE); }

eForrestFlakes::eForrestFlakes() {
  _flakeCount = 100;
  _groupSize = 10;
  _cycleLength = 320;
  _fallAcceleration = 0.0000015f;
  _boxSize = 2000;
  _verticalOffset = 0;
  _followDivisor = 2;
  _speedSpread = 0.0045f;
}

ePoint3 eForrestFlakes::groupDrift(float t, int32_t j) {
  const float a = 0.25f * t + 70 * float(j);
  const float b = 0.37f * t + 33 * float(j);
  return ePoint3(500 * flakeSin(a) * flakeCos(b) * flakeSin(b), 600 * flakeCos(a) * flakeSin(b), 0);
}

void eForrestFlakes::initFlakes(bool flag) {
  eSnow::initFlakes(flag);
  const int32_t p = capacity();
  for (int32_t i = 0; i < p; ++i) {
    const float d = nextRandom();
    const float f = float(i) / float(p);
    _particleColors[i] = ePoint4(0.4f + 0.4f * d, 0.4f + 0.4f * f, 0.2f, 0);
    _particleCenters[i].w = 2 + 3 * f;
  }
}

void eForrestFlakes::createMaterial() { installMaterial("misc/snow.bmp", eMaterial::TM_ADDITIVE); }

eBubbleFlakes::eBubbleFlakes() {
  _cycleLength = 390;
  _fallAcceleration = -0.000012f;
  _boxSize = 1000;
  _verticalOffset = -1;
  _speedSpread = 0;
}

ePoint3 eBubbleFlakes::groupDrift(float t, int32_t j) {
  return ePoint3(3 * flakeSin(16 * t + 70 * float(j)), 3 * flakeCos(17 * t + 33 * float(j)), 0);
}

void eBubbleFlakes::initFlakes(bool flag) {
  // The forest pass runs first and still consumes its random draws. Then every colour is
  // overwritten with white and every size with 0.5 towards 3.5.
  eForrestFlakes::initFlakes(flag);
  const int32_t p = capacity();
  for (int32_t i = 0; i < p; ++i) {
    _particleColors[i] = ePoint4(1, 1, 1, 0);
    _particleCenters[i].w = 0.5f + 3 * float(i) / float(p);
  }
}

void eBubbleFlakes::createMaterial() { installMaterial("misc/banka.tga", eMaterial::TM_ADDITIVE); }

ePlanktonFlakes::ePlanktonFlakes() {
  _groupSize = 5;
  _cycleLength = 590;
  _fallAcceleration = 0;
  _boxSize = 1000;
  _speedSpread = 0.004f;
}

ePoint3 ePlanktonFlakes::groupDrift(float t, int32_t j) {
  const float a = 0.5f * t + 70 * float(j);
  // The only drift with a vertical part, up to 64 units; the cluster offsets carry it with
  // opposite signs.
  return ePoint3(200 * flakeSin(a), 300 * flakeCos(a), 64 * flakeSin(t + 33 * float(j)));
}

void ePlanktonFlakes::initFlakes(bool flag) {
  eForrestFlakes::initFlakes(flag);
  const int32_t p = capacity();
  for (int32_t i = 0; i < p; ++i) {
    const float d1 = nextRandom();
    const float d2 = nextRandom();
    const float d3 = nextRandom();
    _particleColors[i] = ePoint4(0.5f + 0.5f * d3, 0.5f + 0.5f * d2, 0.7f + 0.3f * d1, 1);
    _particleCenters[i].w = 3.5f + 1.5f * float(i) / float(p);
  }
  // Loaded systems keep the material of their record, so the alpha test is cleared here as well as
  // in createMaterial.
  if (_material) _material->_flags &= uint8_t(~eMaterial::ALPHA_TEST);
}

void ePlanktonFlakes::createMaterial() {
  installMaterial("particle/tga/plankton.tga", eMaterial::TM_BLEND);
  _material->_flags &= uint8_t(~eMaterial::ALPHA_TEST);
}
