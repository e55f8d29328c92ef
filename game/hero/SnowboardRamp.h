#pragma once
// The snowboard on a ramp or rail (eSnowboardRampPhysics, under
// eSnowboardPhysics): "getSpline" binds the guide spline under the ramp mesh
// the board stands on, the first spline below the mesh's "+" name (fatal
// otherwise) and "#" groups (none above: a Gadget::warning). The board slides
// along it at its top speed "maxVelocity", beside it by a side offset that
// first fades over "maxOffsetDumpTime" from where the board came on (the entry
// blend, during which the ground counts as ramp) and then follows the stick
// within "maxPathOffset". Near the spline's end (at 0.99) the board leaves on
// its last velocity. A step of no time moves nothing. Main thread only.
#include <cstdint>

#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "game/hero/SnowboardPhysics.h"

class eBezierSplineNode;

class eSnowboardRampPhysics : public eSnowboardPhysics {
  E_DECLARE_CLASS(eSnowboardRampPhysics);

 public:
  static constexpr float kSplineEnd = 0.99f;  // the parameter where the board leaves the spline

  // "getSpline", "clearSpline" and the three properties; the rest is the
  // riding mode's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;
  // The riding update, then the blend runs down.
  void update(eAnimate& player) override;
  // Unbinds the spline only.
  void restart() override;
  // The riding response with the probe straight down; ramp ground during the blend.
  void collisionResponse() override;
  ePoint3 computeMotion() override;

  // Binds the spline of the ramp under the board: the ground node's name
  // must begin with "+" (fatal otherwise); "#" groups above it are climbed
  // and the first spline below the group reached is taken. Then the entry
  // parameter and offset, and the blend starts.
  void getSplineData();
  void clearSpline();

  eWeakLink<eBezierSplineNode> _spline;  // not owned
  float _splineParam = 0;
  float _startParam = 0;
  float _sideOffset = 0;
  float _startOffset = 0;
  float _blendTime = 0;  // frames left of the entry blend
  float maxOffsetDumpTime = 5;  // the blend's length
  float maxPathOffset = 23;
  float pathOffsetVelocity = 2;  // per frame at full stick

 private:
  // Across the spline at t, to the right of its direction, horizontal.
  ePoint3 sideAxis(float t);
};
