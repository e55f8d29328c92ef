#include "tools/HeroFigure.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "anim/ComponentCtrl.h"
#include "anim/LeafCtrl.h"
#include "anim/MultiCtrl.h"
#include "anim/Track.h"
#include "collision/IsectAction.h"
#include "jix/Actor.h"
#include "scene/Node.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "tools/DemoMedia.h"
#include "tools/DemoNpcMedia.h"

namespace demo {
namespace {

// The hero's blue for the body, two close shades for the arms and the legs
// (other runs find the hero by its blue), and skin for the head.
constexpr uint32_t kBodyBlue = rgb(40, 90, 220), kArmBlue = rgb(35, 80, 205), kLegBlue = rgb(30, 70, 190);
constexpr uint32_t kSkin = rgb(235, 190, 150);

// The figure in the collision cylinder: legs from the floor to the hips at
// 50, the body from 48 to 92, the head from 92 to 115; the shoulders at 88,
// the arms 42 long, the body 30 wide.
constexpr float kHipZ = 50, kHipX = 8, kLegLength = 50;
constexpr float kBodyZ = 48, kBodyTop = 92;
constexpr float kShoulderZ = 88, kShoulderX = 21, kArmLength = 42;
constexpr float kHeadTop = 115;
// The root motion's curve spans 30 ticks, whatever its track's length.
constexpr float kStrideTicks = 30;

// A limb's pose: its swing forward (degrees, about the hero's x axis) and
// outward from the body (degrees, about its y axis).
struct Pose {
  float forward = 0, outward = 0;
};

// A track of the figure: its name, its ticks, and the poses of the left
// arm, right arm, left leg and right leg at evenly spaced keys, the last
// key the first's again (the tracks loop).
struct Motion {
  const char* track;
  float ticks;
  std::vector<Pose> limbs[4];
};

// Limbs opposite each other: the left arm with the right leg.
Motion swinging(const char* track, float ticks, float arms, float legs) {
  Motion m{track, ticks, {}};
  for (const float s : {0.0f, 1.0f, 0.0f, -1.0f, 0.0f}) {
    m.limbs[0].push_back({arms * s, 0});
    m.limbs[1].push_back({-arms * s, 0});
    m.limbs[2].push_back({-legs * s, 0});
    m.limbs[3].push_back({legs * s, 0});
  }
  return m;
}

std::vector<Motion> motions(bool speedUp) {
  std::vector<Motion> all;
  // Pushing: both arms forward against the load, the legs striding.
  Motion push = swinging("push", 30, 0, 25);
  for (int32_t arm = 0; arm < 2; ++arm)
    for (Pose& p : push.limbs[arm]) p.forward = 80;
  all.push_back(push);
  all.push_back(swinging("stand", 60, 4, 0));
  all.push_back(swinging("walk", 30, 30, 30));
  all.push_back(swinging("run", 20, 60, 50));
  // The jump: the arms raised forward, one knee up.
  Motion jump = swinging("jump", 20, 10, 5);
  for (int32_t arm = 0; arm < 2; ++arm)
    for (Pose& p : jump.limbs[arm]) p.forward += 110;
  for (Pose& p : jump.limbs[2]) p.forward += 35;
  all.push_back(jump);
  // The fall: the arms out to the sides and flapping, the legs apart.
  Motion fall = swinging("fall", 16, 0, 15);
  const float flap[] = {60, 75, 60, 45, 60};
  for (int32_t arm = 0; arm < 2; ++arm)
    for (size_t k = 0; k < fall.limbs[arm].size(); ++k) fall.limbs[arm][k].outward = flap[k];
  for (int32_t leg = 2; leg < 4; ++leg)
    for (Pose& p : fall.limbs[leg]) p.outward = 12;
  all.push_back(fall);
  // The swim: both arms sweeping out and back together, the legs kicking.
  Motion swim = swinging("swim", 40, 0, 20);
  const float reach[] = {110, 80, 50, 80, 110}, sweep[] = {15, 55, 70, 35, 15};
  for (int32_t arm = 0; arm < 2; ++arm)
    for (size_t k = 0; k < swim.limbs[arm].size(); ++k) swim.limbs[arm][k] = {reach[k], sweep[k]};
  all.push_back(swim);
  if (speedUp) all.push_back(swinging("speedUp", 20, 60, 50));
  return all;
}

eQuat axisTurn(const ePoint3& axis, float degrees) {
  const float half = degrees * float(M_PI) / 360;
  const float s = std::sin(half);
  return eQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

// A limb hanging down from its joint, turned by the pose: spread outward
// away from the body on its side (+X is the hero's left), then swung
// forward toward its facing (-Y).
eQuat poseTurn(const Pose& pose, float side) {
  eQuat q;
  q.setProduct(axisTurn(ePoint3(0, 1, 0), side * pose.outward), axisTurn(ePoint3(1, 0, 0), pose.forward));
  return q.normalize();
}

eSRPCombineCtrl* limbTrack(const Motion& m, int32_t limb, float side) {
  eRotationTrack* track = new eRotationTrack;
  track->_outOfRangeBefore = track->_outOfRangeAfter = ORT_CYCLE;
  const std::vector<Pose>& poses = m.limbs[limb];
  for (size_t k = 0; k < poses.size(); ++k) {
    eRotationKey key;
    key.time = m.ticks * float(k) / float(poses.size() - 1);
    key.value = key.inTangent = key.outTangent = poseTurn(poses[k], side);
    track->_keys.append(key);
  }
  eSRPCombineCtrl* ctrl = new eSRPCombineCtrl;
  ctrl->setRotCtrl(track);
  return ctrl;
}

// A part of the figure: drawn, and met by no query.
void part(const char* name, eGroup* parent, uint32_t colour, const ePoint3& half) {
  flatBox(name, parent, colour, half)->setNoCollideFlags(eIsectAction::NO_COLLISION);
}

// A limb of the given half size hanging from its joint, turned by one
// controller whose child per track the player's states pick.
void limb(const char* name, eGroup* parent, const ePoint3& joint, uint32_t colour, const ePoint3& half,
          const std::vector<Motion>& all, int32_t index, float side) {
  // The controller gives the whole local transform: the turn sits at the joint.
  eTransform* joined = placedTransform((std::string(name) + "Joint").c_str(), parent, joint);
  eTransform* turn = placedTransform(name, joined, ePoint3());
  eMultiCtrl<eSRPCtrl>* ctrl = new eMultiCtrl<eSRPCtrl>;
  for (const Motion& m : all) ctrl->_ctrls.append(limbTrack(m, index, side));
  turn->setSRPCtrl(ctrl);
  const std::string hanging = std::string(name) + "Part";
  part(hanging.c_str(), placedTransform(hanging.c_str(), turn, ePoint3(0, 0, -2 * half.z)), colour, half);
}

}  // namespace

void addHeroFigure(Actor* hero, float pushPace, float speedUpPace) {
  const std::vector<Motion> all = motions(speedUpPace > 0);
  // Root motion: the push's stride for every track but the speed-up's.
  eMultiCtrl<eSRPCtrl>* root = new eMultiCtrl<eSRPCtrl>;
  for (const Motion& m : all) {
    hero->_tracks.append(new eTrack(eString(m.track), 0, m.ticks, LT_REPEAT));
    const float pace = std::string_view(m.track) == "speedUp" ? speedUpPace : pushPace;
    if (root->_ctrls.count == 0 || pace != pushPace) {
      while (root->_ctrls.count < hero->_tracks.count - 1) root->_ctrls.append(nullptr);
      root->_ctrls.append(strideCtrl(ePoint3(0, -pace * kStrideTicks, 0), kStrideTicks));
    }
  }
  hero->setSRPCtrl(root);
  hero->play(0, 0, 0);

  // The block the hero was: kept for what collides with it, not drawn.
  flatBox("zibBody", hero, kBodyBlue, ePoint3(25, 25, 57.5f))->_flags &= ~NF_VISIBLE;

  part("zibTorso", placedTransform("zibTorsoAt", hero, ePoint3(0, 0, kBodyZ)), kBodyBlue,
       ePoint3(15, 10, (kBodyTop - kBodyZ) / 2));
  part("zibHeadPart", placedTransform("zibHeadAt", hero, ePoint3(0, 0, kBodyTop)), kSkin,
       ePoint3(11, 11, (kHeadTop - kBodyTop) / 2));
  const ePoint3 arm(5, 5, kArmLength / 2), leg(6, 7, kLegLength / 2);
  // The hero faces -Y: its left is +X.
  limb("zibArmL", hero, ePoint3(kShoulderX, 0, kShoulderZ), kArmBlue, arm, all, 0, 1);
  limb("zibArmR", hero, ePoint3(-kShoulderX, 0, kShoulderZ), kArmBlue, arm, all, 1, -1);
  limb("zibLegL", hero, ePoint3(kHipX, 0, kHipZ), kLegBlue, leg, all, 2, 1);
  limb("zibLegR", hero, ePoint3(-kHipX, 0, kHipZ), kLegBlue, leg, all, 3, -1);
}

}  // namespace demo
