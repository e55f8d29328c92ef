/*
 * Checks how the follow camera reacts to camera zones. Entering one through setCameraZone sets
 * radius and height overrides and starts a blend of 30 steps. Leaving runs the blend backwards
 * while the packet is kept, and a zone of kind K_HMP is pushed aside as the previous one when a
 * new zone comes. The last test saves packets at archive versions 127 and 128 and loads them back
 * to see which fields each version carries.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/io/Archive.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/FollowCameraCtrl.h"
#include "scene/Group.h"
#include "tests/game/camera/follow_fixture.h"

namespace {

// Builds a hint packet with radius r and height h; kind defaults to K_NONE, which the archive test
// shows carries no point at version 128.
eRef<eCameraZonePacket> zonePacket(float r, float h, int32_t kind = eCameraZonePacket::K_NONE) {
  eRef<eCameraZonePacket> p = new eCameraZonePacket;
  p->r = r;
  p->h = h;
  p->kind = kind;
  return p;
}

TEST_F(FollowTest, ZoneEnteringAHintZoneSetsTheOverridesAndRApproachesBySix) {
  makeFollowHero();
  makeCurrent();
  const eRef<eCameraZonePacket> packet = zonePacket(300, 200);
  eRef<eGroup> zone = new eGroup(eString("zone"), nullptr);
  // Entering turns interpolation on and sets the overrides from the packet, with a blend of 30
  // starting at time 0; a plain group name leaves _noCollideZone off.
  follow->setCameraZone(packet.get(), zone.get());
  EXPECT_TRUE(follow->_allowInterp);
  EXPECT_EQ(300, follow->_overrideR);
  EXPECT_EQ(200, follow->_overrideH);
  EXPECT_EQ(30, follow->_zoneDuration);
  EXPECT_EQ(0, follow->_zoneTime);
  EXPECT_FALSE(follow->_noCollideZone);
  // The radius moves toward the override 300 by 6 per unit step, 286 then 292, and each
  // followUpdate also advances the zone time by 1.
  follow->followUpdate(1);
  EXPECT_EQ(286, follow->_currentR);
  follow->followUpdate(1);
  EXPECT_EQ(292, follow->_currentR);
  EXPECT_EQ(2, follow->_zoneTime);
  // 27 more steps bring the time to 29; the blend keeps its duration through time 30 and ends on
  // the step after, with the weight at 1 and the duration set to 0.
  for (int32_t i = 0; i < 27; ++i) follow->zoneBlendStep(1);
  EXPECT_EQ(30, follow->_zoneDuration) << "at 29";
  follow->zoneBlendStep(1);
  EXPECT_EQ(30, follow->_zoneDuration) << "30 is still within";
  EXPECT_FLOAT_EQ(1, follow->_zoneWeight);
  follow->zoneBlendStep(1);
  EXPECT_EQ(0, follow->_zoneDuration);
  EXPECT_FLOAT_EQ(1, follow->_zoneWeight);
}

TEST_F(FollowTest, ZoneLeftAndEnteredAgainWithinTheFadeTurnsTheFadeOutIntoAFadeIn) {
  makeFollowHero();
  const eRef<eCameraZonePacket> packet = zonePacket(300, 200);
  eRef<eGroup> zone = new eGroup(eString("zone"), nullptr);
  follow->setCameraZone(packet.get(), zone.get());
  // 31 steps finish the fade-in; leaving then starts the fade-out with duration −30 from time 30,
  // keeping the packet but dropping the override at once.
  for (int32_t i = 0; i < 31; ++i) follow->zoneBlendStep(1);
  follow->setCameraZone(nullptr, nullptr);
  EXPECT_EQ(-30, follow->_zoneDuration);
  EXPECT_EQ(30, follow->_zoneTime);
  EXPECT_EQ(packet.get(), follow->_zonePacket) << "kept while it fades out";
  EXPECT_EQ(eFollowCameraCtrl::kNoOverride, follow->_overrideR);
  for (int32_t i = 0; i < 10; ++i) follow->zoneBlendStep(1);
  EXPECT_EQ(20, follow->_zoneTime);
  // Ten fade-out steps count the time down to 20; re-entering sets duration 30 and time −20, the
  // remaining fade negated, instead of starting over from 0.
  follow->setCameraZone(packet.get(), zone.get());
  EXPECT_EQ(30, follow->_zoneDuration);
  EXPECT_EQ(-20, follow->_zoneTime);
  EXPECT_EQ(packet.get(), follow->_zonePacket);

  // Faded out to the end: the packets are gone.
  follow->setCameraZone(nullptr, nullptr);
  // Time 1 set by hand: the step to 0 still keeps the packet, and the next step past 0 clears
  // packet, duration and weight.
  follow->_zoneTime = 1;
  follow->zoneBlendStep(1);
  EXPECT_EQ(packet.get(), follow->_zonePacket) << "0 is still within";
  follow->zoneBlendStep(1);
  EXPECT_EQ(nullptr, follow->_zonePacket);
  EXPECT_EQ(0, follow->_zoneDuration);
  EXPECT_EQ(0, follow->_zoneWeight);
  // Nothing set and nothing current: nothing happens.
  follow->_allowInterp = false;
  follow->setCameraZone(nullptr, nullptr);
  EXPECT_FALSE(follow->_allowInterp);
}

TEST_F(FollowTest, ZoneAHintWithAPointBecomesThePreviousOneBehindANewZone) {
  makeFollowHero();
  const eRef<eCameraZonePacket> first = zonePacket(300, 200, eCameraZonePacket::K_HMP);
  const eRef<eCameraZonePacket> second = zonePacket(500, 250);
  // The group's name holds "CH-no_collide", which the test expects to set _noCollideZone; the
  // second zone, given no transform, clears it.
  eRef<eGroup> zone = new eGroup(eString("a CH-no_collide zone"), nullptr);
  follow->setCameraZone(first.get(), zone.get());
  EXPECT_TRUE(follow->_noCollideZone);
  for (int32_t i = 0; i < 31; ++i) follow->zoneBlendStep(1);
  // The first packet has kind K_HMP, so it and its transform are kept as the previous zone behind
  // the second, whose blend starts at time 0 and whose radius 500 becomes the optimal one.
  follow->setCameraZone(second.get(), nullptr);
  EXPECT_FALSE(follow->_noCollideZone);
  EXPECT_EQ(first.get(), follow->_prevZonePacket);
  EXPECT_EQ(zone.get(), follow->_prevZoneTransform);
  EXPECT_EQ(second.get(), follow->_zonePacket);
  EXPECT_EQ(0, follow->_zoneTime);
  EXPECT_EQ(500, follow->optimalR());
  // A cut inside the zone takes the packet's values at once.
  follow->cut();
  // Besides the values, the cut leaves weight 1, duration 0 and interpolation off, so no blend
  // follows.
  EXPECT_EQ(500, follow->_currentR);
  EXPECT_EQ(250, follow->_currentH);
  EXPECT_EQ(1, follow->_zoneWeight);
  EXPECT_EQ(0, follow->_zoneDuration);
  EXPECT_FALSE(follow->_allowInterp);
}

// The packet's record by archive version: 127 has no kind; 128 has it and,
// unless it is 0, the point.
TEST(ZonePacketArchive, VersionsBefore128ReadNoKindAnd128ReadsThePoint) {
  struct Case {
    int32_t version;
    int32_t kind;
    int32_t expectedKind;
    ePoint3 expectedPoint;
  };
  const Case cases[] = {{127, eCameraZonePacket::K_HMP, eCameraZonePacket::K_NONE, ePoint3()},
                        {128, eCameraZonePacket::K_HMP, eCameraZonePacket::K_HMP, ePoint3(1, 2, 3)},
                        {128, eCameraZonePacket::K_NONE, eCameraZonePacket::K_NONE, ePoint3()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    eRef<eCameraZonePacket> packet = zonePacket(300, 200, c.kind);
    // point is set to (1, 2, 3) in every case, so a zero point after loading shows the version or
    // kind left it out of the record; only x and z are compared.
    packet->point = ePoint3(1, 2, 3);
    eArchive ar;
    // Saves the one object at the case's version into memory, then loads it back from the
    // archive's bytes.
    ar.beginSave(c.version, false);
    eObject* object = packet.get();
    ar.serializeObject(&object);
    ar.SaveClose();
    eRef<eRefCounter> loaded =
        eKindCast<eRefCounter>(eArchive::loadObject(eArchiveImage{ar.data(), ar.length()}, 84, 137));
    const eCameraZonePacket* read = eKindCast<eCameraZonePacket>(loaded.get());
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(300, read->r);
    EXPECT_EQ(200, read->h);
    EXPECT_EQ(c.expectedKind, read->kind);
    EXPECT_EQ(c.expectedPoint.x, read->point.x);
    EXPECT_EQ(c.expectedPoint.z, read->point.z);
  }
}

}  // namespace
