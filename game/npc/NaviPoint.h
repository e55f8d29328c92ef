#pragma once
// A navigation point: a transform whose world position is a place to go to,
// such as the spot where a carrier lets the hero off. Its archive record is a
// plain transform's.
#include "scene/Transform.h"

class eNaviPoint : public eTransform {
  E_DECLARE_CLASS(eNaviPoint);

 public:
  eNaviPoint() = default;
  eNaviPoint(const eString& name, eGroup* parent) : eTransform(name, parent) {}
  eNaviPoint(const eNaviPoint& source, eCloner& cloner) : eTransform(source, cloner) {}

  eObject* clone(eCloner& cloner) override;
};
