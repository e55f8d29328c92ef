#pragma once
// The forest's spline followers, each going round a course of its own laid
// out as a closed curve: a fox walking a loop on the left beyond the herd, a
// crow flying a loop high over the right of the course and a duck swimming
// round the pond at the left of the finish. Each course is a group named
// after it with the curve "<course>.track" and the follower under it, which
// finds the curve by that name.
#include <string>

class eGroup;

namespace demo {

// The courses' middles (x, y) and half sizes, and the crow's height over
// the floor.
inline constexpr float kFoxLoop[3] = {-400, 950, 120};
inline constexpr float kCrowLoop[3] = {350, 700, 200};
inline constexpr float kCrowHeight = 260;
inline constexpr float kPondLoop[3] = {-350, 1150, 90};

bool writeSplineFollowers(const std::string& folder);
// A course named name under parent (whose world is the identity): a closed
// loop round the square of half size loop[2] about (loop[0], loop[1]) at
// height z, and the proxy of scripts/<follower>.def at its start.
eGroup* addLoopCourse(eGroup* parent, const char* name, const char* follower, const float (&loop)[3], float z);
// The three courses under parent, whose world is the identity.
void addSplineFollowers(eGroup* parent);

}  // namespace demo
