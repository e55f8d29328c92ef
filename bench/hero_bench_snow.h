#pragma once
// The hero benchmark's snowboard row. No library rides a snowboard, so the
// row has no peer: it prints the engine's microseconds per frame, its
// queries a frame and whether the ride went as it should.
// "snowboard": the board (the orientation gadget and the riding mode) down
// a straight SWAMP_FLOOR slope of 20 degrees, 4000 wide, one mesh of 400 x
// 400 cells long enough for the whole run at the speed limit, carving with
// the stick swinging from side to side and drawn back toward the middle. Each frame: up to six hull queries
// and one downward probe of the board.
// Sane: the board was on the snow every frame and went at least half the
// least speed limit a frame.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/Pad.h"
#include "bench/hero_bench_pushswamp.h"
#include "game/hero/History.h"
#include "game/hero/SnowboardPhysics.h"

namespace heroBenchSnow {

// The ride's run; true when sane.
inline bool snowRow(int frames) {
  eKeepCurrentScene keep;
  eRef<eScene> scene = new eScene;
  constexpr float kCell = 400, kHalfWidth = 2000, kMaxSpeed = 80;
  const float slope = std::tan(20 * float(M_PI) / 180);
  const float length = kMaxSpeed * float(frames) + 2 * kCell;
  const auto at = [&](float x, float y) { return ePoint3(x, y, -slope * y); };
  std::vector<ePoint3> corners;
  for (float y = -kCell; y < length; y += kCell)
    for (float x = -kHalfWidth; x < kHalfWidth; x += kCell)
      heroBenchPushSwamp::quad(corners, at(x, y), at(x + kCell, y), at(x + kCell, y + kCell), at(x, y + kCell));
  heroBenchPushSwamp::mesh(scene, "snow", corners, eSnowboardPhysics::kSwampFloor);

  // Facing +y, down the slope; the restart seats the board on the snow.
  Actor* hero = heroBenchPushSwamp::actor(
      scene, "Hero", ePoint3(0, 0, 100),
      heroBenchPushSwamp::heroScript("  gadget eSnowboardOrientation board\n  gadget eSnowboardPhysics ctrl"));
  heroBenchPushSwamp::begin(scene, {hero});
  const eSnowboardPhysics* ride = static_cast<eSnowboardPhysics*>(hero->findGadget(&eSnowboardPhysics::typeInfo));
  const eHistory* history = static_cast<eHistory*>(hero->findGadget(&eHistory::typeInfo));

  float time = 0;
  double seconds = 0, travelled = 0, hullQueries = 0;
  bool onSnow = true;
  ePoint3 last = hero->getLocal().position;
  for (int f = 0; f < frames; ++f) {
    const float x = hero->getLocal().position.x;
    getPad(0)->leftX = std::clamp(0.5f * std::sin(float(f) * 0.2f) - x / 1000, -1.0f, 1.0f);
    getPad(0)->leftY = 0;
    seconds += heroBenchPushSwamp::timedUpdate(scene, time);
    const ePoint3 now = hero->getLocal().position;
    travelled += (now - last).length();
    hullQueries += std::clamp(std::floor(ride->_motion.length() / 10), 1.0f, 6.0f);
    onSnow = onSnow && history->getGroundType() == int32_t(eSnowboardPhysics::kSwampFloor) &&
             std::fabs(now.x) < kHalfWidth;
    last = now;
  }
  getPad(0)->leftX = 0;
  const bool sane = onSnow && travelled >= 0.5 * double(ride->minVelocity) * frames;
  heroBenchPushSwamp::row("snowboard frame", seconds * 1e6 / frames, sane);
  std::printf("  snowboard: %.2f hull queries and 1 probe a frame, %.0f travelled (%.1f a frame), %s the snow\n",
              hullQueries / frames, travelled, travelled / frames, onSnow ? "always on" : "LEFT");
  return sane;
}

}  // namespace heroBenchSnow
