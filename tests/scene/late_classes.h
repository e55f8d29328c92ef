#pragma once
// Stand-ins for classes of later subsystems (audio, scripts, rendering) that
// the scene graph tests by registry name. Register them only inside
// death-test children: the real classes own these names.
#include "render/Light.h"
#include "scene/Pivot.h"

class TestEmitter : public eTransform {
  E_DECLARE_CLASS(TestEmitter);

 public:
  using eTransform::eTransform;
};

class TestActor : public ePivot {
  E_DECLARE_CLASS(TestActor);

 public:
  using ePivot::ePivot;
};

class TestEnvironment : public eGroup {
  E_DECLARE_CLASS(TestEnvironment);

 public:
  using eGroup::eGroup;
};

// A point light: an eLight of no registered class of its own.
class TestLight : public eLight {
 public:
  using eLight::eLight;
  bool isInfinite() override { return false; }
};

class TestDirectional : public eLight {
  E_DECLARE_CLASS(TestDirectional);

 public:
  using eLight::eLight;
  bool isInfinite() override { return true; }
  eRef<eNode> aim;
};

