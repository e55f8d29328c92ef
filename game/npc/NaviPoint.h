#pragma once
// A navigation point (eNaviPoint): a transform whose world position is a place
// to go to, such as the spot where a carrier lets the hero off (its exit point)
// or an NPC's walking target under a map. Its archive record is a plain
// transform's. It belongs to the third (debug) pass only, where "?" shows its
// marker: a red line 64 up and a magenta arrow along its facing. Its
// constructor with a parent attaches it only once it is a navigation point, so
// that a map counts it (a node made with a parent is attached from eNode's
// constructor, where its class is not yet its own).
#include "scene/Transform.h"

class eNaviPoint : public eTransform {
  E_DECLARE_CLASS(eNaviPoint);

 public:
  eNaviPoint();
  // Attached once it is a navigation point, so that a map counts it.
  eNaviPoint(const eString& name, eGroup* parent);
  eNaviPoint(const eNaviPoint& source, eCloner& cloner) : eTransform(source, cloner) {}

  eObject* clone(eCloner& cloner) override;
  // Under "?": a red line 64 up and a magenta arrow 32 up along its facing
  // (its world rotation applied to -y).
  void innerDraw(eDrawContext& ctx) override;
};
