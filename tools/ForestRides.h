#pragma once
// What the forest's actors carry: a carousel on the course that the hero
// boards where its walk ends and that, a bell's two seconds later, takes
// him round on its seat; a scarecrow whose hand takes the hat that asks to
// be worn, swings it up and puts it down again; and a burr that sticks to the
// fox and rides its loop. The forest's hero script, "ForestTovik", is the
// general hero that listens for a carrier and rides while linked.
#include <string>

class eGroup;

namespace demo {

// The carousel's middle (x, y) and its seat's distance from it along +X;
// the hero boards from kBoardY on the course.
inline constexpr float kCarouselAt[2] = {-100, 601};
inline constexpr float kSeatRadius = 100;
inline constexpr float kBoardY = 595;
inline constexpr float kScarecrowAt[2] = {150, 100};
inline constexpr float kHatAt[2] = {220, 100};
inline constexpr float kBurrAt[2] = {-330, 830};

bool writeRides(const std::string& folder);
// The carousel with its boarding zone, the scarecrow, the hat and the burr
// under parent, whose world is the identity.
void addRides(eGroup* parent);

}  // namespace demo
