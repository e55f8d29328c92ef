#pragma once
// The game's flow around the two courses (tools/FlowMedia, in gamemedia): the
// hub, where a board whose zone sends "showLevelPanel" to its level changer
// opens the level panel ("isHub"; the panel's level pictures, lock and overlay
// compiled as the menu loads them), and the frames of the later levels, the
// levels after the courses: a floor, the hero's start, two persistent medals,
// the finish zone with its level changer, a loading picture naming the level in
// the six languages and a song from a score of its own. A finish sends
// "activateLevelByIdx" and "showLevelStatistic": it opens the level after it
// and shows the statistics; the last level's finish, in the arena, sends
// "start" to an eCredits actor, which rolls the credits, whose "finished" loads
// the hub.
//
// A level that fills its frame names its writer in the frame table, which calls
// demo::writeFrame with its nodes: tools/LakeMedia's lake west of the shore,
// whose jetty zone makes the hero ("Boatman", extending "Hero") board its boat
// state (eWhalePhysics, eWhaleManager, the corridor camera
// eMotorboatCameraCtrl4 on the circles "boatPathL/R", "raceTrack",
// "boatDirL/R") and whose start zone sends the three eMotorowki boats
// "bosman1".."bosman3" racing their lanes, and east of the shore a course
// (swamp channel under eSwampRidePhysics and the motor-boat camera on
// "swampTrack", a ceiling of ears for eEarWalkPhysics, a platform whose
// eGeoEdge "ledge" the jump grabs for eEdgePhysics) where the "director" actor
// shows the second targets, the double camera target, a level camera, the
// "kite"'s spline-hint camera on "kiteWay", the caustic and the torpedo sight
// and rings the "bell" whose mesh holds box and directional emitters, the
// swimming hero's eBinoculars mask ("binoculars.ar", tools/LakeBinoculars) and
// a SimpleWalk "flier" over its "+Msh01" (the frame log's lake part is
// zib2/LakeLog); tools/ForestMedia's forest with its creatures
// (ForestCreatures: the NPC map "forestMap", flock, group, boids, butterflies,
// jaws, root-motion walkers), spline followers (ForestSplines), level actors
// (ForestActors), gadget actors (ForestGadgets), the glue between actors
// (ForestGlue) and the clearing's pushed barrel, motes and sparks
// (ForestClearing), each actor's record in the frame log from zib2/ForestLog.
#include <cstdint>
#include <functional>
#include <string>

#include "core/math/Box3.h"

class eGroup;

namespace demo {

// Where a finish stands: its line and the zone whose entry finishes the level.
struct FinishPlace {
  ePoint3 line;
  eBox3 zone;
  bool acrossX = false;  // the line turned a quarter, across a way that runs along X
};
// The usual finish: its line across x at y on the floor at that height, and
// its zone beyond it, 1200 wide and 300 deep.
FinishPlace finishAt(float y, float floor, float x = 0);
// The finish across a way that runs east between y0 and y1: its line at x,
// its zone 300 beyond it.
FinishPlace finishAcrossX(float x, float y0, float y1, float floor);
// The finish line and its zone under lit: entered, it opens the level after
// the one at index in the game's table and shows the statistics; in the
// last level it rolls the credits instead.
void addFinish(eGroup* lit, int32_t index, const FinishPlace& place);
// The frame of the level of that name (its floor, start, medals and
// finish) with fill's objects under its lit group; false for a name that
// has no frame. A level whose course leads elsewhere gives its finish's
// place; without one the finish ends the floor's straight.
bool writeFrame(const std::string& folder, const char* name, const std::function<void(eGroup*)>& fill,
                const FinishPlace* finish = nullptr);

// Every loose file of the hub and the frames below folder; false on the
// first failure.
bool writeFlowMedia(const std::string& folder);

}  // namespace demo
