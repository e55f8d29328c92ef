/*
 * Mixes two morph targets into a mesh's positions and normals each time the modifier applies. If a
 * block-index controller is present and names existing targets, it picks the pair and the weight.
 * Otherwise a pulse from target 0 toward 1 rises and falls on a sine, then waits a random time.
 * Targets compare component by component within a tolerance, and deindex regathers their arrays by
 * an index list. Loading resets the frame and scene-time marks so the pulse timer can step on the
 * next frame.
 */
#include "anim/MorpherMod.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "core/error.h"
#include "core/io/Archive.h"
#include "core/math/Random.h"
#include "render/DrawContext.h"
#include "scene/GeoSet.h"
#include "scene/Node.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eMorpherTarget, "eMorpherTarget", 0x00003017, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eMorpherMod, "eMorpherMod", 0x00003018, &eModifier::typeInfo, zeroFilled, noHandler)

int32_t eMorpherMod::IC = 0;

namespace {

int32_t countOf(const eGeoArray<ePoint4>* array) { return array ? array->count : 0; }

bool sameArrays(const eGeoArray<ePoint4>* a, const eGeoArray<ePoint4>* b) {
  // Missing arrays count as empty, so two missing arrays are the same.
  if (countOf(a) != countOf(b)) return false;
  for (int32_t i = 0; i < countOf(a); ++i) {
    const float* pa = &a->data[i].x;
    const float* pb = &b->data[i].x;
    // The negated comparison also fails on NaN, so a NaN component makes the arrays differ.
    for (int c = 0; c < 4; ++c)
      if (!(std::fabs(pa[c] - pb[c]) <= eMorpherTarget::kSameTolerance)) return false;
  }
  return true;
}

}  // namespace

void eMorpherTarget::serialize(eArchive& ar) {
  e3fXArray::serializeRef(ar, _normals);
  e3fXArray::serializeRef(ar, _positions);
}

bool eMorpherTarget::isSame(const eObject* other) const {
  if (!other || !other->isKindOf(&eMorpherTarget::typeInfo)) return false;
  const auto* target = static_cast<const eMorpherTarget*>(other);
  // Normals are compared only when the positions match.
  return sameArrays(_positions, target->_positions) && sameArrays(_normals, target->_normals);
}

void eMorpherTarget::deindex(const eGeoArray<uint16_t>& indices) {
  gatherArray(_normals, indices);
  gatherArray(_positions, indices);
}

int32_t eMorpherTarget::vertexCount() const {
  const int32_t p = countOf(_positions);
  const int32_t n = countOf(_normals);
  return p < n ? p : n;
}

void lerpArrays(eGeoArray<ePoint4>* destination, const eGeoArray<ePoint4>* a, const eGeoArray<ePoint4>* b, float w) {
  int32_t n = countOf(destination);
  if (countOf(a) < n) n = countOf(a);
  if (countOf(b) < n) n = countOf(b);
  // n is the shortest of the three counts; a missing array counts 0 and ends the call.
  if (n <= 0) return;
  // The exact endpoints copy bytes and skip the arithmetic. Otherwise, for example, w 0.25 between
  // x 2 and 6 gives 2 + 4 × 0.25 = 3.
  if (w == 0 || w == 1) {
    std::memcpy(static_cast<void*>(destination->data), (w == 0 ? a : b)->data, sizeof(ePoint4) * size_t(n));
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    const ePoint4& p = a->data[i];
    const ePoint4& q = b->data[i];
    destination->data[i] = ePoint4(p.x + (q.x - p.x) * w, p.y + (q.y - p.y) * w, p.z + (q.z - p.z) * w,
                                   p.w + (q.w - p.w) * w);
  }
}

eMorpherMod::eMorpherMod(const eMorpherMod& source, eCloner& cloner)
    : eModifier(source, cloner), _targets(source._targets), _pulseThreshold(0), _pulseTimer(0) {
  ++IC;
}

eObject* eMorpherMod::clone(eCloner& cloner) { return new eMorpherMod(*this, cloner); }

void eMorpherMod::serialize(eArchive& ar) {
  ar.serializeRefArray(_targets);
  eObject* ctrl = _ctrl.get();
  ar.serializeInline(&ctrl, eMultiBlockIndexCtrl::typeInfo);
  if (!ar.isLoading()) return;
  _ctrl = static_cast<eMultiBlockIndexCtrl*>(ctrl);
  // Both marks reset so the first frame after loading counts as new.
  _lastFrame = -1;
  _lastSceneTime = -1;
}

void eMorpherMod::checkLoaded(const eGeoSet* set, const eNode* mesh) const {
  for (int32_t i = 0; i < _targets.count; ++i) {
    const eMorpherTarget* t = _targets[i];
    // Null targets are skipped; either array count differing from the set's vertex count is fatal.
    if (t && (countOf(t->_positions) != set->_vertexCount || countOf(t->_normals) != set->_vertexCount))
      E_ARCHIVE_FATAL("%s: morph target %i has %i positions and %i normals for %i vertices.",
                      mesh->getName().c_str(), i, countOf(t->_positions), countOf(t->_normals), set->_vertexCount);
  }
}

bool eMorpherMod::pulse(eBlockChoice& out) {
  const eScene* scene = eScene::getCurrent();
  if (!scene || !target(0) || !target(1)) return false;
  // When the scene time has not moved, the timer does not advance this call.
  const bool changed = scene->_time != _lastSceneTime;
  _lastSceneTime = scene->_time;
  // The timer runs with the scene's time, at most one step per drawn frame.
  const int32_t frame = theDrawContext ? theDrawContext->_frame : 0;
  if (frame != _lastFrame && changed) {
    _lastFrame = frame;
    _pulseTimer += scene->_lastStep;
  }
  // For example, threshold 40 and timer 42 give d 2 and w = sin(2π/5), about 0.95. Timer 46 gives
  // d 6, past the length 5, so the threshold is redrawn as 30 + nextRandom() × 30 and the timer
  // restarts with w 0.
  const float d = _pulseTimer - _pulseThreshold;
  float w = 0;
  if (d > kPulseLength) {
    _pulseThreshold = kMinWait + nextRandom() * (kMaxWait - kMinWait);
    _pulseTimer = 0;
  } else if (d >= 0) {
    w = std::sin(d * std::numbers::pi_v<float> / kPulseLength);
    // At d = 5, sin of the float π comes out just below 0; the clamp keeps w within 0..1.
    w = w < 0 ? 0 : w > 1 ? 1 : w;
  }
  // Before the threshold, d is negative and w stays 0, so the mesh shows target 0.
  out = {0, 1, w};
  return true;
}

void eMorpherMod::apply(eGeoSet* set) {
  eBlockChoice choice;
  // A usable controller result also zeroes the pulse timer, so once the controller stops giving
  // one, the pulse waits its full threshold again.
  if (_ctrl && _ctrl->evaluate(choice) && target(choice.from) && target(choice.to))
    _pulseTimer = 0;
  else if (!pulse(choice))
    return;
  const eMorpherTarget* from = target(choice.from);
  const eMorpherTarget* to = target(choice.to);
  lerpArrays(set->positions(), from->_positions, to->_positions, choice.weight);
  lerpArrays(set->normals(), from->_normals, to->_normals, choice.weight);
}

void eMorpherMod::deindex(eGeoArray<uint16_t>* indices) {
  for (int32_t i = 0; i < _targets.count; ++i)
    if (_targets[i]) _targets[i]->deindex(*indices);
}
