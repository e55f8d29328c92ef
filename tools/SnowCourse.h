#pragma once
// The snow level's course beside the snowfield, east of the story's way:
// a snowboard slope down from the field's edge, a kicker whose lip throws
// the board over a gap onto a landing slope, a run-out with a rail and
// firm ground where the rider steps off, a sheet of ice, a spring trunk
// that throws the hero onto a high platform, and the race beyond it; and
// the level's hero, who takes the board on snow and rides it under the
// snowboard camera (the view widens in the air and shakes at the landing),
// slides along a rail's guide, slides on ice, flies from the trunk and
// strafes while the strafe button is held, hopping on the jump button.
#include <string>

class eBezierSplineNode;
class eGroup;
struct ePoint3;

namespace demo {

// A straight spline from a to b, its parameter even along it, named name
// under parent.
eBezierSplineNode* straightSpline(eGroup* parent, const char* name, const ePoint3& a, const ePoint3& b);

// The course's pieces under the lit group (whose world is the identity).
void addSnowCourse(eGroup* lit);

// The level's hero script, "Snowboarder"; false on failure.
bool writeSnowHero(const std::string& folder);

}  // namespace demo
