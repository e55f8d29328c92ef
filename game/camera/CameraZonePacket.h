#pragma once
// The hint a camera zone hands to the master camera's hint stack: the optimal
// height and distance (h, r) and, by kind, a point or a view direction in the
// zone transform's frame. Its archive holds h, r and, from version 128, the
// kind and, unless 0, the point. The master camera passes the top hint on to
// the follow controller and prints it when a zone is entered.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/math/Point.h"

class eCameraZonePacket : public eRefCounter {
  E_DECLARE_CLASS(eCameraZonePacket);

 public:
  eCameraZonePacket() = default;
  eCameraZonePacket(const eCameraZonePacket& source, eCloner& cloner)
      : eRefCounter(source, cloner), kind(source.kind), h(source.h), r(source.r), point(source.point) {}

  // h, r; from version 128 the kind and, unless it is K_NONE, the point.
  // Older records get K_NONE.
  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  enum Kind : int32_t { K_NONE = 0, K_HP = 1, K_HMP = 2, K_HV = 3 };

  int32_t kind = K_NONE;
  float h = 0;  // optimal height
  float r = 0;  // optimal distance
  ePoint3 point;
};
