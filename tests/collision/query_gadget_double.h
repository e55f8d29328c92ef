#pragma once
// A collision gadget as the queries see it: a fixed shape that counts the
// hit marks it receives.
#include <cstdint>

#include "collision/IsectAction.h"

class GadgetDouble final : public eQueryGadget {
 public:
  GadgetDouble(const ePoint3& at, float radius, float height, bool heroResponse)
      : at(at), radius(radius), height(height), heroResponse(heroResponse) {}
  void getPosition(ePoint3& out) override { out = at; }
  float getRadius() override { return radius; }
  float getHeight() override { return height; }
  bool getHeroResponse() override { return heroResponse; }
  bool canStandOn() override { return false; }
  void markHit(int32_t bits) override { hits += bits; }
  eTriMesh* getMesh() override { return mesh; }
  ePoint3 at;
  float radius, height;
  bool heroResponse;
  eTriMesh* mesh = nullptr;
  int32_t hits = 0;
};
