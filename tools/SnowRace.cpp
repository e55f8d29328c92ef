#include "tools/SnowRace.h"

#include <string>
#include <string_view>

#include "anim/BezierSplineNode.h"
#include "anim/ComponentCtrl.h"
#include "anim/PathConstrainCtrl.h"
#include "anim/Spline.h"
#include "collision/Zone.h"
#include "game/camera/Camera.h"
#include "game/camera/PathCamCtrl.h"
#include "jix/Action.h"
#include "render/Material.h"
#include "scene/Scene.h"
#include "tools/DemoMedia.h"
#include "tools/GameMedia.h"
#include "tools/GameTexts.h"
#include "tools/SnowCourse.h"
#include "tools/SnowMarks.h"
#include "tools/StoryMedia.h"

namespace demo {
namespace {

// The track: an oval of two straights along +X and two half circles, run
// anticlockwise seen from above from the start of its south straight. The
// lanes share its straights and differ in their radius.
constexpr float kStraightFrom = 300, kStraightTo = 600;  // past the ground's west end
constexpr float kTrackY = 160;
constexpr float kGroundLength = 900;
// The player's lane innermost, then the three rivals'.
constexpr int32_t kLanes = 4;
constexpr float kLaneRadius[kLanes] = {100, 140, 180, 220};
// The runners stand on the ground, 30 high.
constexpr float kRunnerHalf = 30;
constexpr const char* kRivalNames[3] = {"+rybak", "+gnom", "+bosman"};
// The path camera's rail south of the platform and the race ground, from
// this far west of the ground to its east end, this high over the ground;
// it keeps kCameraDistance from the hero across the ground, which it
// watches from the platform's east part on.
constexpr float kRailY = kTrackY - 410, kRailWest = 700, kRailHeight = 220, kCameraDistance = 600;
constexpr float kWatchedFrom = 300;  // west of the platform's east end

// The oval of radius r whose straights run from x0 to x1 about kTrackY at
// height z, its first knot at the south straight's start.
void addOval(eGroup* parent, const std::string& name, float x0, float x1, float r, float z) {
  const float arc = 0.5522847f * r, straight = (x1 - x0) / 3;
  const struct {
    ePoint3 p, d;
    float in, out;
  } knots[] = {{{x0, kTrackY - r, z}, {1, 0, 0}, arc, straight}, {{x1, kTrackY - r, z}, {1, 0, 0}, straight, arc},
               {{x1 + r, kTrackY, z}, {0, 1, 0}, arc, arc},        {{x1, kTrackY + r, z}, {-1, 0, 0}, arc, straight},
               {{x0, kTrackY + r, z}, {-1, 0, 0}, straight, arc},  {{x0 - r, kTrackY, z}, {0, -1, 0}, arc, arc},
               {{x0, kTrackY - r, z}, {1, 0, 0}, arc, straight}};
  eRef<eSpline3D> oval = new eSpline3D;
  for (const auto& k : knots) oval->addKnot(k.p, k.p - k.d * k.in, k.p + k.d * k.out, eString());
  oval->computeLength();
  eBezierSplineNode* node = new eBezierSplineNode;
  node->setName(eString((name + ".path").c_str()));
  node->_splines.append(oval);
  parent->attachChild(node, -1);
}

// The text of tag in language l.
const char* gameText(const char* tag, int32_t l) {
  for (const Text& t : gameTexts())
    if (std::string_view(t.tag) == tag) return t.text[l];
  return tag;
}

// A level camera on a straight rail from a to b, which slides along it to
// keep its distance from the hero, ahead of the hero's side as the search
// forward finds it first.
void addRailCamera(eGroup* parent, const ePoint3& a, const ePoint3& b) {
  eBezierSplineNode* rail = straightSpline(parent, "raceCameraRail", a, b);
  eCamera* camera = new eCamera;
  camera->setName(eString("raceCamera"));
  camera->_lookDistance = kCameraDistance;
  parent->attachChild(camera, -1);
  eSRPCombineCtrl* along = new eSRPCombineCtrl;
  along->setPosCtrl(new ePathConstrainCtrl(rail));
  camera->setSRPCtrl(along);
  ePathCamCtrl* slide = new ePathCamCtrl(camera);
  slide->_distMode = 1;
  slide->_extendFwd = false;
  camera->setController(slide);
}

}  // namespace

void addSnowRace(eGroup* lit, float platformX0, float platformX1, float z) {
  eRef<eMaterial> track = checkerMaterial("raceSnow", rgb(236, 236, 244), rgb(214, 206, 226), 8);
  track->_surface.soundTag = kSnowTag;
  solidBlock("raceGround", lit, track, ePoint3(platformX1, kTrackY - 300, z - 40),
             ePoint3(platformX1 + kGroundLength, kTrackY + 300, z));
  const float x0 = platformX1 + kStraightFrom, x1 = platformX1 + kStraightTo;
  for (int32_t i = 0; i < kLanes; ++i) {
    const std::string lane = "raceLane" + std::to_string(i);
    eGroup* group = new eGroup(eString(lane.c_str()), lit);
    const float r = kLaneRadius[i];
    addOval(group, lane, x0, x1, r, z + kRunnerHalf);
    const ePoint3 start(x0, kTrackY - r, z + kRunnerHalf);
    if (i == 0)
      placeObject(group, "runner", "scripts/snowRunner.def", start);
    else
      placeObject(group, kRivalNames[i - 1], ("scripts/snowRival" + std::to_string(i) + ".def").c_str(), start);
  }
  // The platform's top: the hero coming onto it starts the countdown.
  eBoxZone* zone = new eBoxZone(eBox3{ePoint3(platformX0, kTrackY - 300, z), ePoint3(platformX1, kTrackY + 300, z + 300)});
  zone->setName(eString("raceStart"));
  lit->attachChild(zone, -1);
  zone->addEnterAction(eAction(lit->findNodeByName(eString("runner")), eString("startRace"), nullptr, 0, true));

  // The rail camera takes over from the follow camera while the hero is on
  // the platform's east part or the race ground.
  addRailCamera(lit, ePoint3(platformX1 - kRailWest, kRailY, z + kRailHeight),
                ePoint3(platformX1 + kGroundLength, kRailY, z + kRailHeight));
  eNode* camera = lit->findNodeByName(eString("raceCamera"));
  eBoxZone* watched = new eBoxZone(eBox3{ePoint3(platformX1 - kWatchedFrom, kTrackY - 300, z),
                                         ePoint3(platformX1 + kGroundLength, kTrackY + 300, z + 300)});
  watched->setName(eString("raceWatch"));
  lit->attachChild(watched, -1);
  watched->addEnterAction(eAction(camera, eString("blend_to_camera_fwd_search"), nullptr, 0, false));
  watched->addLeaveAction(eAction(camera, eString("blend_to_game_camera"), nullptr, 0, false));
}

bool writeSnowRace(const std::string& folder) {
  constexpr uint32_t kColours[kLanes] = {rgb(220, 40, 40), rgb(40, 160, 60), rgb(230, 200, 30), rgb(130, 60, 170)};
  if (!writeBoxProp(folder, {"snowRunner", "snowRunner", "snowRunnerBody", kColours[0],
                             ePoint3(10, 10, kRunnerHalf)}))
    return false;
  for (int32_t i = 1; i < kLanes; ++i) {
    const std::string n = "snowRival" + std::to_string(i);
    if (!writeBoxProp(folder, {n.c_str(), n.c_str(), (n + "Body").c_str(), kColours[i], ePoint3(10, 10, kRunnerHalf)}))
      return false;
  }
  // The countdown's three words, spoken from the scene's ambient emitter.
  const char* const words[3] = {"misc_ready", "misc_steady", "misc_go"};
  const char* const files[3] = {"ready", "steady", "go"};
  for (int32_t l = 0; l < kLanguageCount; ++l)
    for (int32_t w = 0; w < 3; ++w)
      if (!writeVoice(folder, std::string("sound/voices_") + kLanguageCodes[l] + "/firefly/" + files[w] + ".wav",
                      gameText(words[w], l)))
        return false;
  return true;
}

}  // namespace demo
