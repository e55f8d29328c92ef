#pragma once
// Lights are scene nodes: an environment lists the ones acting on its subtree
// and sets each up in an OpenGL light slot while the subtree is drawn.
#include "core/math/Point.h"
#include "scene/Node.h"

class eDrawContext;

class eLight : public eNode {
  E_DECLARE_CLASS(eLight);

 public:
  ePoint4 _diffuse{1, 1, 1, 1};
  ePoint4 _ambient{1, 1, 1, 1};
  ePoint4 _specular{0, 0, 0, 0};

  // Lights are drawn only in the debug pass.
  eLight();
  eLight(const eString& name, eGroup* parent);
  eLight(const eLight& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  void dump(std::ostream& os, int32_t indent) override;

  // True for a directional light: it takes one of the three switchable slots.
  virtual bool isInfinite() = 0;
  // Sets up OpenGL light GL_LIGHT0 + slot; a fading node scales the colours.
  virtual void apply(eDrawContext& context, int32_t slot);
};
