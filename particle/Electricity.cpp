/*
 * Builds and animates a lightning bolt. begin makes a four-strip mesh between the corners of the
 * gadget's box and gives it an eElectricityModyfier, whose apply rewrites the positions before
 * each draw from lightningNoiseTable and the scene clock. The noise functions hash an integer,
 * smooth it, sum six octaves and tabulate the result at 0..255. update runs the pre-delay and the
 * active/inactive cycle and sends each switch to the owner. enable and disable show or hide the
 * mesh and start or stop the sound.
 */
#include "particle/Electricity.h"

#include <cmath>
#include <utility>

#include "audio/Emitter.h"
#include "audio/EmitterKinds.h"
#include "audio/SoundDevice.h"
#include "collision/ALBox.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Matrix4.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "scene/Cache.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eElectricity, "eElectricity", 0x3B3E6942, &Gadget::typeInfo, plain, eElectricity::dispatcher)
E_DEFINE_CLASS(eElectricityModyfier, "eElectricityModyfier", 0x00301022, &eModifier::typeInfo, zeroFilled, noHandler)

float lightningNoiseTable[256] = {};

namespace {

constexpr int32_t kStrips = 4;

}  // namespace

// Unsigned arithmetic: the hash wraps around by design, which signed
// overflow would not promise.
float integerNoise(int32_t n) {
  uint32_t x = uint32_t(n);
  x = (x << 13) ^ x;
  const uint32_t h = (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
  // h is at most 2^31 − 1, so h / 2^30 lies in [0, 2) and the result lies in (−1, 1]; h = 0 gives
  // exactly 1.
  return 1.0f - float(h) / 1073741824.0f;
}

float smoothNoise(float x) {
  const int32_t a = int32_t(x);
  const float f = x - float(a);
  // Each lattice value is a 1-2-1 weighted blend of the hash at k and its two neighbours; the
  // return interpolates linearly between a and a + 1, e.g. x = 2.25 gives 0.75·s(2) + 0.25·s(3).
  auto s = [](int32_t k) { return 0.5f * integerNoise(k) + 0.25f * integerNoise(k - 1) + 0.25f * integerNoise(k + 1); };
  return (1 - f) * s(a) + f * s(a + 1);
}

float fractalNoise(float x) {
  float sum = 0, weight = 1, scale = 1;
  // Each octave has twice the frequency and 0.6 times the weight of the one before: the weights 1,
  // 0.6, 0.36, … sum to about 2.38, which bounds the result's magnitude.
  for (int32_t octave = 0; octave < 6; ++octave) {
    sum += weight * smoothNoise(x * scale);
    weight *= 0.6f;
    scale *= 2;
  }
  return sum;
}

float lightningNoise(float x) {
  // A time that is not a number or out of 64-bit range reads entry 0 rather
  // than convert undefined.
  const int64_t whole = std::fabs(x) < 9.0e18f ? int64_t(x) : 0;
  // The mask on the unsigned value keeps the index in 0..255 for any sign: x = 300.7 reads entry
  // 44, x = −1 reads entry 255.
  return lightningNoiseTable[uint64_t(whole) & 255u];
}

// --- eElectricityModyfier ---

void eElectricityModyfier::init(eTriMesh* mesh, int32_t n, float radius, float width, const ePoint4& from,
                                const ePoint4& to) {
  // Two vertices per segment in each strip: n = 8 gives 16 a strip and 64 in the set.
  const int32_t stripLength = 2 * n;
  eGeoSet* set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS);
  set->setVertexCount(kStrips * stripLength);
  set->_stripLengths = new eGeoArray<uint16_t>(kStrips);
  for (int32_t k = 0; k < kStrips; ++k) set->_stripLengths->data[k] = uint16_t(stripLength);
  mesh->setGeoSet(set);
  set->setModifier(this);
  _segments = n;
  _radius = radius;
  _width = width;
  // Bolts with different offsets read different table entries at the same scene time.
  _phase = 1000 * nextRandom();
  for (int32_t k = 0; k < kStrips; ++k) {
    for (int32_t j = 0; j < stripLength; ++j) {
      const int32_t v = k * stripLength + j;
      set->_colors->data[v] = ePoint4(0.6f, 0.6f, 0.6f, 1);
      // u runs from 0 to 0.99·8·(2n−1)/2n, just under 8, and v alternates 0 and 0.99 between the
      // ribbon's two sides; e.g. n = 8, j = 15 gives u = 7.425.
      set->_texCoords[0]->data[v] = ePoint2(0.99f * 8 * float(j) / float(stripLength), 0.99f * float(j % 2));
    }
  }
  _from = from;
  _to = to;
  // Every init refills the shared table with the same 256 values.
  for (int32_t c = 0; c < 256; ++c) lightningNoiseTable[c] = fractalNoise(float(c));
}

void eElectricityModyfier::apply(eGeoSet* set) {
  const int32_t n = _segments;
  eGeoArray<ePoint4>* positions = set ? set->positions() : nullptr;
  // The writes below reach index (2n − 1) + 3·2n = 8n − 1, so 8n positions are needed; fewer, a
  // null set or n below 1 leave the set untouched.
  if (n < 1 || !positions || positions->count < 8 * n) return;
  ePoint4* out = positions->data;
  const eScene* scene = eScene::getCurrent();
  // Without a current scene the time is the phase alone.
  const float time = (scene ? scene->_time : 0) + _phase;
  // Starting amplitude, used as the previous offset by the first inner segment.
  float amp = lightningNoise(time) * 2 / float(n);
  float t = 0;
  // t grows by 1/(n+1) per segment, so the last segment ends at t = n/(n+1); n = 8 stops at 8/9 of
  // the way to the far corner.
  const float d = 1 / float(n + 1);
  const ePoint3 from = _from.xyz(), to = _to.xyz();
  const int32_t ribbon = 2 * n;
  int32_t v = 0;
  for (int32_t i = 0; i < n; ++i) {
    ePoint3 p0 = from * (1 - t) + to * t;
    t += d;
    ePoint3 p1 = from * (1 - t) + to * t;
    ePoint3 dx(_width, 0, 0), dy(0, _width, 0);
    // The first and last segments keep their straight line and a ribbon 0.3 as wide.
    if (i == 0 || i == n - 1) {
      dx = dx * 0.3f;
      dy = dy * 0.3f;
    } else {
      // Envelope radius·sin(about π·t): near zero at the ends of the bolt and close to the full
      // radius at t = 0.5.
      const float k = _radius * sinCos16(int32_t(t * 3.14f * kRadiansToBinary)).sin;
      const float prev = amp;
      amp = lightningNoise(float((i + 1) * 32) + time) * k;
      // Inner segments drop the interpolated end: both ends start at p0 and are pulled apart only
      // by the previous and new noise offsets, in y at the start and in x at the end.
      p1 = p0;
      p0.y += prev;
      p1.y -= 0.6f * amp;
      p0.x += 0.5f * amp;
      p1.x -= 0.5f * prev;
    }
    // Each segment writes one vertex per side into each of the four strips: strips 0 and 1 cross
    // at the start with y and x offsets, and strips 2 and 3 cross at the end at 0.8 of the width.
    for (const float side : {1.0f, -1.0f}) {
      out[v] = ePoint4(p0 + dy * side, 1);
      out[v + ribbon] = ePoint4(p0 + dx * side, 1);
      out[v + 2 * ribbon] = ePoint4(p1 + dy * (0.8f * side), 1);
      out[v + 3 * ribbon] = ePoint4(p1 + dx * (0.8f * side), 1);
      ++v;
    }
  }
}

// --- eElectricity ---

eElectricity::eElectricity() = default;
eElectricity::~eElectricity() = default;

int32_t eElectricity::dispatcher(eObject* object, eMsg* message) {
  // The enumeration lists every property with its default, the blend constants, both messages and
  // both events, and is still passed on to noHandler.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("alwaysActive", eField<&eElectricity::_alwaysActive>(), false);
    e->enumBoolField("emitSound", eField<&eElectricity::_emitSound>(), false);
    e->enumIntField("numSegments", eField<&eElectricity::_numSegments>(), 8);
    e->enumFloatField("minX", eField<&eElectricity::_minX>(), 0);
    e->enumFloatField("minY", eField<&eElectricity::_minY>(), 0);
    e->enumFloatField("minZ", eField<&eElectricity::_minZ>(), 0);
    e->enumFloatField("maxX", eField<&eElectricity::_maxX>(), 0);
    e->enumFloatField("maxY", eField<&eElectricity::_maxY>(), 0);
    e->enumFloatField("maxZ", eField<&eElectricity::_maxZ>(), 0);
    e->enumFloatField("preDelay", eField<&eElectricity::_preDelay>(), 0);
    e->enumIntConst("MATERIAL_OPAQUE", MATERIAL_OPAQUE);
    e->enumIntConst("MATERIAL_BLEND", MATERIAL_BLEND);
    e->enumIntConst("MATERIAL_ADDITIVE", MATERIAL_ADDITIVE);
    e->enumIntField("blendMode", eField<&eElectricity::_blendMode>(), MATERIAL_ADDITIVE);
    e->enumStringField("textureName", eField<&eElectricity::_textureName>(), "");
    e->enumFloatField("activeTime", eField<&eElectricity::_activeTime>(), 90);
    e->enumFloatField("notActiveTime", eField<&eElectricity::_notActiveTime>(), 30);
    e->enumFloatField("radius", eField<&eElectricity::_radius>(), 32);
    e->enumFloatField("width", eField<&eElectricity::_width>(), 16);
    e->enumMessage("enableElectricity", nullptr);
    e->enumMessage("disableElectricity", nullptr);
    e->enumEvent("isActive", nullptr);
    e->enumEvent("isNotActive", nullptr);
    return noHandler(object, message);
  }
  eElectricity* self = static_cast<eElectricity*>(object);
  if (self && message->is("enableElectricity")) self->enable();
  if (self && message->is("disableElectricity")) self->disable();
  // Never handled: the script's own clauses on them still run.
  return noHandler(object, message);
}

void eElectricity::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (_numSegments < 1 || _numSegments > kMaxSegments)
    error("numSegments %d: a bolt has 1 to %d segments.", _numSegments, kMaxSegments);
  _modifier = new eElectricityModyfier;
  _mesh = new eTriMesh;
  // All eight low no-collide bits are set, so nothing collides with the bolt mesh.
  _mesh->setNoCollideFlags(255);
  _boxFrom = ePoint3(_minX, _minY, _minZ);
  _boxTo = ePoint3(_maxX, _maxY, _maxZ);
  // Each axis is ordered so that _boxFrom is the low corner: minX 10 and maxX −5 become −5 and 10.
  // A NaN compares false, stays in place and is caught by the check below.
  for (float ePoint3::*axis : {&ePoint3::x, &ePoint3::y, &ePoint3::z})
    if (_boxTo.*axis < _boxFrom.*axis) std::swap(_boxFrom.*axis, _boxTo.*axis);
  _modifier->init(_mesh, _numSegments, _radius, _width, ePoint4(_boxFrom, 1), ePoint4(_boxTo, 1));

  eRef<eBitmap> bitmap = eKindCast<eBitmap>(Cache::getShared(_textureName, eBitmap::loadShared).get());
  eRef<eMaterial> material = new eMaterial(bitmap.get());
  // Any blendMode other than 1 or 2 gives an opaque material.
  const int32_t mode = _blendMode == MATERIAL_BLEND      ? eMaterial::TM_BLEND
                       : _blendMode == MATERIAL_ADDITIVE ? eMaterial::TM_ADDITIVE
                                                         : eMaterial::TM_OPAQUE;
  // The transparency bits are cleared before the mode goes in one bit up; two-sided lets the flat
  // strips show from both faces.
  material->_flags = uint8_t((material->_flags & ~eMaterial::TRANSPARENCY) | mode << 1 | eMaterial::TWO_SIDED);
  actor->attachChild(_mesh, -1);
  _mesh->setMaterial(material);
  _mesh->_flags |= NF_BOX_FIXED;
  _mesh->setStaticBound(true);

  // Ordered bounds fail this only when one is not a number.
  if (!(_boxFrom.x <= _boxTo.x && _boxFrom.y <= _boxTo.y && _boxFrom.z <= _boxTo.z))
    error("Electricity: min > max !");
  // The box is padded by radius plus width in x and y, where jitter and ribbons spread, and by
  // width alone in z: radius 32 and width 16 pad by 48 and 16.
  const float reach = _radius + _width;
  const ePoint3 e(reach, reach, _width);
  const eBox3 bounds{_boxFrom - e, _boxTo + e};
  _mesh->setALBox(nullptr);
  _mesh->setBox(bounds);
  eSphere sphere;
  _mesh->setBoundSphere(sphere.setFromBox(bounds));
  _mesh->setName(eString("Electricity"));

  // h is half the box diagonal; the actor's collision box is a cube from −h to h on each axis,
  // taken through the actor's world matrix.
  const float h = (_boxTo - _boxFrom).length() / 2;
  new eALBox(actor, actor->getWorld().getMatrix().transformBox(eBox3{ePoint3(-h, -h, -h), ePoint3(h, h, h)}));

  _active = true;
  eAudio::getSample(kSoundName, false, false);  // in memory before the first play
  if (_emitSound) {
    // The emitter gets 2h and the larger of 4h and 2000: a diagonal of 600 gives 600 and 2000.
    _emitter = new eSndEmiterOmni(2 * h, std::fmax(4 * h, 2000));
    _emitter->setName(eString("electr sound emiter"));
    actor->attachChild(_emitter, -1);
    _sound = nullptr;
  }
  // The camera passes through the actor's cylinder.
  if (eNode* cylinder = findNode(actor, &eCylNode::typeInfo)) cylinder->setNoCollideFlags(cylinder->_noCollide | 16);
}

void eElectricity::applyProperties(State*) {
  // This only shows the bolt; nothing here hides one that is not always active.
  if (_alwaysActive && _mesh) _mesh->_flags |= NF_VISIBLE;
}

void eElectricity::update(eAnimate& player) {
  // An always-active bolt counts no time and sends no events.
  if (_alwaysActive) return;
  const float dt = player._lastStep;
  // The step that brings the delay to zero or below is not added to the timer.
  if (_delay > 0) {
    _delay -= dt;
    return;
  }
  _timer += dt;
  const char* event = nullptr;
  // The comparison is strict: with activeTime 90 and steps of 1, the switch comes on the 91st
  // step.
  if (_active && _timer > _activeTime) {
    _active = false;
    event = "isNotActive";
  } else if (!_active && _timer > _notActiveTime) {
    _active = true;
    event = "isActive";
  }
  if (!event) return;
  // Each switch restarts the timer, so the time beyond the limit is dropped.
  _timer = 0;
  // Without an owner the phase still switches, but no message is sent.
  if (_owner) {
    eRef<eMsg> message = new eMsg(eString(event));
    send(_owner, message);
  }
}

void eElectricity::restart() {
  _delay = _preDelay;
  _timer = 0;
  _sound = nullptr;  // a playing sound is left to its emitter
}

void eElectricity::enable() {
  if (_mesh) _mesh->_flags |= NF_VISIBLE;
  if (!_emitSound || !_emitter) return;
  // A stopped loop starts again at the emitter's next update: the sound
  // forgotten here must end for good.
  if (_sound) {
    _sound->stop();
    _sound->kill();
  }
  // Plays the sample loaded in begin at half volume; a null result leaves _sound null, so disable
  // then only hides the mesh.
  _sound = _emitter->play(eAudio::getSample(kSoundName, false, false));
  if (_sound) _sound->setVolume(0.5f);
}

void eElectricity::disable() {
  if (_mesh) _mesh->_flags &= ~NF_VISIBLE;
  // Without a playing sound, only the mesh is hidden.
  if (!_emitSound || !_sound) return;
  _sound->stop();
  _sound->kill();
  _sound = nullptr;
}
