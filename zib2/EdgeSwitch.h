#pragma once
// The program's test switch "-edge=SIDE@FRAME" (as often as wanted; SIDE west,
// east, south, north or below): at the presented frame FRAME the hero is put
// beyond that side of the level's ground (the extent levelGroundBounds gives,
// -x west, +y north) by kBeyond, at its own height and its other coordinate,
// with nothing under it; "below" keeps its x and y and puts it kUnderGround
// under the ground, below its fall limit, where no mode's own sensor need see
// the void: the runs that see a fall into the void end in a restart at the
// checkpoint.
#include <cstdint>
#include <string>

class eNode;

struct eEdgeSwitch {
  enum Side : int32_t { kWest, kEast, kSouth, kNorth, kBelow };
  Side side = kWest;
  int32_t frame = 0;

  // Beyond the ground's side, far enough that the hero's sensor for voids
  // (350 about it) finds none.
  static constexpr float kBeyond = 400;
  // The hero's fall limit lies 2000 under the ground (its history's margin):
  // kBeyond below that.
  static constexpr float kUnderGround = 2400;

  // From the switch's value; false for an unknown side or a missing frame.
  static bool parse(const std::string& value, eEdgeSwitch& parsed);
  // Moves the hero (nothing without a hero or a level without ground, which
  // standard error tells).
  void place(eNode* hero) const;
};
