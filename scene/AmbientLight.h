#pragma once
// A light that contributes only its ambient colour.
#include "render/Light.h"

class eAmbientLight : public eLight {
  E_DECLARE_CLASS(eAmbientLight);

 public:
  eAmbientLight() { _diffuse = ePoint4(0, 0, 0, 0); }
  eAmbientLight(const eAmbientLight& source, eCloner& cloner) : eLight(source, cloner) {}

  eObject* clone(eCloner& cloner) override;
  bool isInfinite() override { return true; }
  // Ambient only, and not scaled by the node's alpha.
  void apply(eDrawContext& context, int32_t slot) override;
};
