#pragma once
// Leans a transform sideways in proportion to how fast its actor turns
// (eRollCtrl; a boat or a board banking into a curve): each update the turn
// since the last one (d = previous x axis . current -y axis) gives a roll,
// limited to maxRoll degrees (clamped to maxRoll x 0.017444445), laid as an
// extra rotation on the transform's animation about the axis "axsis" picks (0
// x, 1 y, 2 z, all negative); an axsis outside 0..2 leans nowhere and warns
// once. With a pad gadget the lean also follows how far the stick is pushed
// sideways. The archive record is the gadget's alone. Main thread only.
#include <cstdint>

#include "app/PadGadget.h"
#include "core/lang/Ref.h"
#include "core/math/Quat.h"
#include "jix/Gadget.h"

class eExtraRotMultiCtrl;
class eTransform;

class eRollCtrl : public Gadget {
  E_DECLARE_CLASS(eRollCtrl);

 public:
  // maxRoll's degrees to radians, as the leans were tuned (not quite pi / 180).
  static constexpr float kDegreeFactor = 0.017444445f;

  // The properties, "activate", "deactivate", "setTransform", "setPadGadget".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // No transform, active, no pad.
  void begin(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  void restart() override;

  // The node's extra-rotation controller, made when it has none.
  void setTransform(eTransform* node);
  // The lean of this update about the chosen axis; identity for an axis
  // outside 0..2 (warned about once).
  eQuat lean(float roll);

  float _rollFactor = 0;
  float _maxRoll = 0;  // degrees
  float _interpolation = 0.25f;
  bool _active = true;
  int32_t _axsis = 1;
  eRef<eTransform> _transform;
  eQuat _previous = eQuat::identity();
  eExtraRotMultiCtrl* _ctrl = nullptr;  // held by the transform
  eRef<ePadGadget> _pad;                // any actor's, held: or none
  bool _warnedAxis = false;
};
