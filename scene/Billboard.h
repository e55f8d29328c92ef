#pragma once
// A transform whose children always face the observer: turning about the
// vertical axis only, or fully (screen-aligned sprites).
#include "scene/Transform.h"

class eMatrixStack;

class eBillboard : public eTransform {
  E_DECLARE_CLASS(eBillboard);

 public:
  // 0 turns about Z towards the observer; 1 faces the viewer fully.
  uint8_t _full = 0;

  eBillboard() = default;
  eBillboard(const eString& name, eGroup* parent) : eTransform(name, parent) {}
  eBillboard(const eBillboard& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;
  void applyTransform(eMatrixStack& stack) override;
};
