#pragma once
// Lights are scene nodes (eLight: three colours, isInfinite, archive record
// with its pass conversions): an environment lists the ones acting on its
// subtree and sets each up in an OpenGL light slot (apply) while the subtree is
// drawn. LightKinds.cpp: eOmniLight (position, attenuation; GL_LIGHT3-7) and
// eDirectionalLight (direction or target; GL_LIGHT0-2), rangedLightsInUse and
// the two one-shot warnings.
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

// Lights set up by the environments being drawn (0 outside them): the
// infinite ones count in infiniteLightsInUse (DrawContext.h).
extern int32_t rangedLightsInUse;
// One-shot warnings for lights beyond the slots; set until the first one prints.
extern bool warnInfiniteLights;
extern bool warnRangedLights;

// A point light in GL_LIGHT3-7: placed in the frame of its nearest transform
// ancestor, attenuated (constant, linear, quadratic).
class eOmniLight : public eLight {
  E_DECLARE_CLASS(eOmniLight);

 public:
  ePoint3 _position{0, 0, 0};
  ePoint3 _attenuation{1, 0, 0};

  eOmniLight() = default;
  eOmniLight(const eString& name, eGroup* parent) : eLight(name, parent) {}
  eOmniLight(const eOmniLight& source, eCloner& cloner);

  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;
  void dump(std::ostream& os, int32_t indent) override;
  bool isInfinite() override { return false; }
  void apply(eDrawContext& context, int32_t slot) override;
};

// A directional light in GL_LIGHT0-2: the direction is in the frame of its
// nearest transform ancestor; with a target it shines from that ancestor
// towards the target, recomputed at every set-up.
class eDirectionalLight : public eLight {
  E_DECLARE_CLASS(eDirectionalLight);

 public:
  ePoint3 _direction{1, 0, 0};
  eRef<eNode> _target;

  eDirectionalLight() = default;
  eDirectionalLight(const eString& name, eGroup* parent) : eLight(name, parent) {}
  eDirectionalLight(const eDirectionalLight& source, eCloner& cloner);

  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;
  void dump(std::ostream& os, int32_t indent) override;
  bool isInfinite() override { return true; }
  void apply(eDrawContext& context, int32_t slot) override;
};
