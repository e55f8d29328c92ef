// The master camera's "disableHintZone" and the messages it hands to the
// current follow controller ("enableCollisions"/"disableCollisions"); the
// zone-pitch mode's limits under a hint, and the yaw the "HP" and "HMP"
// hints turn the camera to.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collision/ALBox.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/FollowCameraCtrl.h"
#include "game/camera/GameCamera.h"
#include "tests/game/camera/follow_fixture.h"

namespace {

// A camera zone's node: notes the messages it gets with their sender.
class ZoneNode : public eGroup {
 public:
  using eGroup::eGroup;
  int32_t handleMessage(eMsg* m) override {
    heard.push_back(std::string(m->getName().c_str()) + ":" + eNode::nodeName(m->_sender));
    return 1;
  }
  std::vector<std::string> heard;
};

class CameraMessagesTest : public FollowTest {
 protected:
  static eRef<eCameraZonePacket> packet(float r, float h, int32_t kind, const ePoint3& point = ePoint3()) {
    eRef<eCameraZonePacket> p = new eCameraZonePacket;
    p->r = r;
    p->h = h;
    p->kind = kind;
    p->point = point;
    return p;
  }
  // "enterCameraZone" from the zone node, as a camera zone sends it.
  int32_t enter(eCameraZonePacket* p, eNode* zone) {
    const eRef<eRefMsg> m = new eRefMsg(eString("enterCameraZone"), p);
    m->_sender = zone;
    return camera->handleMessage(m);
  }
  float pitch() const { return std::atan2(follow->_currentH - follow->_lookAtH, follow->_currentR); }
  struct PadGuard {
    ~PadGuard() { getPad(0)->rightY = 0; }
  };
};

TEST_F(CameraMessagesTest, DisablingTheHintZoneLeavesItAndTellsTheZone) {
  makeFollowHero();
  makeCurrent();
  eRef<ZoneNode> zone = new ZoneNode(eString("hintZone"), scene);
  const eRef<eCameraZonePacket> p = packet(300, 200, eCameraZonePacket::K_NONE);
  EXPECT_EQ(1, enter(p, zone));
  EXPECT_EQ(p.get(), follow->_zonePacket);
  EXPECT_EQ(300, follow->_overrideR);
  EXPECT_EQ(1, tell(camera, "disableHintZone"));
  EXPECT_EQ(std::vector<std::string>{"disable:Observer"}, zone->heard);
  EXPECT_EQ(eFollowCameraCtrl::kNoOverride, follow->_overrideR) << "the zone was left";
  EXPECT_EQ(-30, follow->_zoneDuration) << "fading out";
  // No hint left: nothing more happens.
  EXPECT_EQ(1, tell(camera, "disableHintZone"));
  EXPECT_EQ(1u, zone->heard.size());
}

TEST_F(CameraMessagesTest, CollisionSwitchesReachTheCurrentControllerThroughTheCamera) {
  makeFollowHero("", ePoint3(0, -600, 0));
  const ePoint3 at(0, -600, 0), half(700, 700, 700);
  camera->setALBox(new eALBox(camera.get(), eBox3{at - half, at + half}));
  scene->getCollisionMgr().processRequests();
  // Not yet the camera's controller: the camera keeps the message.
  EXPECT_EQ(-1, tell(camera, "disableCollisions"));
  EXPECT_TRUE(follow->_collisionsEnabled);
  makeCurrent();
  // On the camera, the wall behind the hero (y -400) pulls the eye in only
  // while collisions are on.
  const struct {
    const char* message;
    float r;
  } cases[] = {{"disableCollisions", 280}, {"enableCollisions", 171}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(1, tell(camera, c.message));
    EXPECT_EQ(c.r == 171, follow->_collisionsEnabled);
    follow->reset(camera.get());
    EXPECT_NEAR(c.r, follow->_currentR, 1e-2f);
  }
}

TEST_F(CameraMessagesTest, InZonePitchModeAHintSetsThePitchLimits) {
  // The look-at height is 120: a hint at height 300, 300 away, allows up to
  // atan(180 / 300); one at height 20 lowers the minimum to atan(-100 / 300)
  // below -15 degrees and keeps the maximum at the horizon.
  const struct {
    float h, low, high;
  } cases[] = {{300, -15 * 0.0174533f, std::atan2(180.0f, 300.0f)}, {20, std::atan2(-100.0f, 300.0f), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    PadGuard guard;
    makeFollowHero("", ePoint3(1500, 600, 0));
    makeCurrent();
    follow->rsYMaxPitch = 20;
    follow->rsYDegsPerFrame = 5;
    eRef<eGroup> zone = new eGroup(eString("zone"), nullptr);
    const eRef<eCameraZonePacket> p = packet(300, c.h, eCameraZonePacket::K_HV, ePoint3(0, 1, 0));
    follow->setCameraZone(p.get(), zone.get());
    for (int32_t i = 0; i < 40; ++i) follow->zoneBlendStep(1);
    follow->_allowInterp = false;
    getPad(0)->rightY = 1;  // down
    for (int32_t i = 0; i < 30; ++i) camera->masterCamera(1);
    EXPECT_NEAR(c.low, pitch(), 1e-3f) << "at the minimum";
    getPad(0)->rightY = -1;  // up
    for (int32_t i = 0; i < 40; ++i) camera->masterCamera(1);
    EXPECT_NEAR(c.high, pitch(), 1e-3f) << "at the maximum";
    hero = nullptr;
  }
}

TEST_F(CameraMessagesTest, HintKindsTurnTheCameraTowardOrAwayFromThePoint) {
  // The hint point 500 to the hero's +x side: "HP" puts the eye on that
  // side of the target, "HMP" on the other.
  const struct {
    int32_t kind;
    float side;
  } cases[] = {{eCameraZonePacket::K_HP, 1}, {eCameraZonePacket::K_HMP, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    makeFollowHero("", ePoint3(1500, 600, 0));
    makeCurrent();
    const eRef<eCameraZonePacket> p = packet(280, 180, c.kind, ePoint3(2000, 600, 0));
    follow->setCameraZone(p.get(), nullptr);
    for (int32_t i = 0; i < 120; ++i) camera->masterCamera(1);
    const ePoint3 t = follow->getTargetPos(), eye = camera->getLocal().position;
    EXPECT_NEAR(c.side * 280, eye.x - t.x, 1);
    EXPECT_NEAR(0, eye.y - t.y, 1);
    hero = nullptr;
  }
}

}  // namespace
