#pragma once
// The hero benchmark's ear-walk row. No library hangs a character under a
// ceiling, so the row has no peer: its microseconds per frame are printed
// beside the walking row's, with the hull queries a frame.
// The hero hangs under an EARWALK ceiling of one mesh (a grid of 256 x 256
// cells of 16, 131072 triangles, at z 300) and walks by its animation's root
// motion, 10 a frame, steered by the stick round a circle of radius 1000;
// two hull queries a frame, three where rounding makes the step longer. Sane: every frame ended exactly hangHeight under
// the ceiling, and the hero went at least 90 % of the commanded distance.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/Pad.h"
#include "bench/hero_bench_pushswamp.h"
#include "game/hero/EarWalk.h"
#include "jix/Actor.h"
#include "scene/Scene.h"

namespace heroBenchEarWalk {

// The row; true when sane. walkingUs: the walking row's figure.
inline bool earWalkRow(int frames, double walkingUs) {
  using namespace heroBenchPushSwamp;
  eKeepCurrentScene keep;
  eRef<eScene> scene = new eScene;
  constexpr float kCell = 16, kCeiling = 300, kStep = 10, kRadius = 1000;
  constexpr int kCells = 256;
  std::vector<ePoint3> corners;
  const float origin = -kCell * kCells / 2;
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      const float x = origin + kCell * float(i), y = origin + kCell * float(j);
      quad(corners, {x, y, kCeiling}, {x + kCell, y, kCeiling}, {x + kCell, y + kCell, kCeiling},
           {x, y + kCell, kCeiling});
    }
  mesh(scene, "earCeiling", corners, 3);

  // On the circle at +x, facing +y: along it, counter-clockwise.
  Actor* hero = actor(scene, "Hero", ePoint3(kRadius, 0, kCeiling - 110), heroScript("  gadget eEarWalkPhysics ctrl"));
  begin(scene, {hero});
  hero->setSRPCtrl(new StepMotion(kStep));
  const auto* walker = static_cast<eEarWalkPhysics*>(hero->findGadget(&eEarWalkPhysics::typeInfo));

  float time = 0;
  double seconds = 0, travelled = 0, hullQueries = 0;
  bool hanging = true;
  ePoint3 last = hero->getLocal().position;
  for (int f = 0; f < frames; ++f) {
    steerAlongCircle(hero->getLocal().position, kRadius, 200);
    seconds += timedUpdate(scene, time);
    const ePoint3 now = hero->getLocal().position;
    travelled += std::hypot(now.x - last.x, now.y - last.y);
    hullQueries += std::fmin(10.0f, std::fmax(1.0f, std::ceil(walker->_motion.length() / 5)));
    hanging = hanging && std::fabs(now.z - (kCeiling - walker->hangHeight)) < 1e-3f;
    last = now;
  }
  getPad(0)->leftX = getPad(0)->leftY = 0;
  const bool sane = hanging && travelled >= 0.9 * kStep * frames;
  const double us = seconds * 1e6 / frames;
  row("ear walk frame", us, sane);
  std::printf("  ear walk: %.2f hull queries a frame, %.0f travelled of %.0f, %s; %.2f of the walking frame\n",
              hullQueries / frames, travelled, double(kStep) * frames, hanging ? "always hanging" : "FELL",
              us / walkingUs);
  return sane;
}

}  // namespace heroBenchEarWalk
