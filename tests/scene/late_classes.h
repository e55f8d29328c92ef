#pragma once
// Stand-ins for classes of later subsystems (audio) that the scene graph
// tests by registry name. Register them only inside death-test children: the
// real classes own these names.
#include "scene/Pivot.h"

class TestEmitter : public eTransform {
  E_DECLARE_CLASS(TestEmitter);

 public:
  using eTransform::eTransform;
};
