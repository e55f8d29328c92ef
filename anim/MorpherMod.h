#pragma once
// Morph targets (eMorpherTarget): complete alternative shapes of a mesh, mixed
// two at a time into the mesh before it is drawn (eMorpherMod; lerpArrays over
// the elements all three arrays hold), by a block-index track (its controller,
// stored as a record without class id: serializeInline) or, without one, in
// short pulses at random intervals on the shared random seed (fewer than two
// targets: no pulse), stepped once per drawn frame of the draw context with the
// current scene's time. Results naming targets the list lacks count as none.
// Loading refuses targets whose vertex count differs from the mesh's set.
#include <cstdint>

#include "anim/BlockIndexCtrl.h"
#include "core/lang/GeoArray.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "scene/Modifier.h"

// One shape: a position and a normal per mesh vertex.
class eMorpherTarget : public eRefCounter {
  E_DECLARE_CLASS(eMorpherTarget);

 public:
  // Component-wise within this of each other, the arrays are the same.
  static constexpr float kSameTolerance = 0.000001f;

  eMorpherTarget() = default;
  eMorpherTarget(eGeoArray<ePoint4>* positions, eGeoArray<ePoint4>* normals) : _normals(normals), _positions(positions) {}

  void serialize(eArchive& ar) override;
  // Both arrays equal other's: the same counts, every component within the tolerance.
  virtual bool isSame(const eObject* other) const;
  void deindex(const eGeoArray<uint16_t>& indices);
  // Elements of the shorter of the two arrays (a missing array holds none).
  int32_t vertexCount() const;

  eRef<eGeoArray<ePoint4>> _normals;
  eRef<eGeoArray<ePoint4>> _positions;
  eString _name;  // not stored
};

// destination = a + (b - a) × w per component, over the elements all three
// hold; weights of exactly 0 and 1 copy a or b.
void lerpArrays(eGeoArray<ePoint4>* destination, const eGeoArray<ePoint4>* a, const eGeoArray<ePoint4>* b, float w);

class eMorpherMod : public eModifier {
  E_DECLARE_CLASS(eMorpherMod);

 public:
  // A pulse's length in frames of scene time, and the range of the wait after one.
  static constexpr float kPulseLength = 5;
  static constexpr float kMinWait = 30;
  static constexpr float kMaxWait = 60;
  static int32_t IC;  // live modifiers

  eMorpherMod() { ++IC; }
  // Shares the targets; no controller, and the first pulse starts at once.
  eMorpherMod(const eMorpherMod& source, eCloner& cloner);
  ~eMorpherMod() override { --IC; }

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void apply(eGeoSet* set) override;
  void deindex(eGeoArray<uint16_t>* indices) override;
  // Every target holds exactly the set's vertex count.
  void checkLoaded(const eGeoSet* set, const eNode* mesh) const override;

  TArray<eRef<eMorpherTarget>> _targets;
  eRef<eMultiBlockIndexCtrl> _ctrl;
  float _pulseThreshold = kMaxWait;
  float _pulseTimer = 0;
  int32_t _lastFrame = -1;
  float _lastSceneTime = -1;

 private:
  // Target i, null when the list has none there.
  eMorpherTarget* target(int32_t i) const { return i >= 0 && i < _targets.count ? _targets[i].get() : nullptr; }
  // Targets 0 and 1 by the pulse's weight; false when there is no pulse
  // (no current scene, fewer than two targets).
  bool pulse(eBlockChoice& out);
};
