#pragma once
// Texture-coordinate animation (eTexTransform): four float controllers that
// scale and scroll a texture over time (a missing one means scale 1 or offset
// 0); archive record; hasMovingUOffset, mirrorUOffset of its U-offset track.
#include "anim/Ctrl.h"
#include "core/lang/Ref.h"

class eTexTransform : public eRefCounter {
  E_DECLARE_CLASS(eTexTransform);

 public:
  eRef<eFloatCtrl> UScale;
  eRef<eFloatCtrl> VScale;
  eRef<eFloatCtrl> UOfs;
  eRef<eFloatCtrl> VOfs;

  void serialize(eArchive& ar) override;

  float getUScale(float time) const { return UScale ? UScale->evaluate(time) : 1.0f; }
  float getVScale(float time) const { return VScale ? VScale->evaluate(time) : 1.0f; }
  float getUOfs(float time) const { return UOfs ? UOfs->evaluate(time) : 0.0f; }
  float getVOfs(float time) const { return VOfs ? VOfs->evaluate(time) : 0.0f; }

  // Whether the U offset is a keyframe track with a key other than 0, and
  // the mirroring of that track (value and both tangents of every key negated).
  bool hasMovingUOffset() const;
  void mirrorUOffset();
};
