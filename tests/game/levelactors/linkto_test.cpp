// The link to a transform: the rotation eased in over rotationMaxInterpTime
// ticks and followed exactly after, the offset in world axes, the own
// world scale, the instant link, ignoreRotation, and "unlink" and the restart
// giving the actor back to its parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/levelactors/LinkToObject.h"
#include "tests/game/levelactors/rigged_fixture.h"

namespace {

class LinkToTest : public RiggedActorTest {
 protected:
  ThrowMailbox* makeLinked(const std::string& lines) {
    ThrowMailbox* actor = makeActor(
        "linked", "?actor Linked {\n  gadget eLinkToObject link\n" + lines + "\n  default state Ride { }\n}\n",
        ePoint3(0, 0, 50));
    actor->setFlag(NF_SRP_INHERITANCE);
    actor->_local.rotation = actor->_world.rotation = turnZ(-30);
    link = static_cast<eLinkToObject*>(actor->findGadget(&eLinkToObject::typeInfo));
    return actor;
  }
  static eQuat turnZ(float degrees) { return eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(degrees)}.toQuat(); }
  // The anchor under the scene: its local place is its world one.
  eTransform* makeAnchor() {
    eTransform* anchor = addBone(scene, "anchor");
    anchor->_local = anchor->_world = {turnZ(90), ePoint3(100, 0, 0), 2};
    return anchor;
  }
  // The same turn: q and -q are one rotation.
  static void expectRotation(const eQuat& want, eQuat got, int32_t tick) {
    if (dot(want, got) < 0) got = eQuat(-got.x, -got.y, -got.z, -got.w);
    EXPECT_NEAR(want.x, got.x, 1e-5f) << tick;
    EXPECT_NEAR(want.y, got.y, 1e-5f) << tick;
    EXPECT_NEAR(want.z, got.z, 1e-5f) << tick;
    EXPECT_NEAR(want.w, got.w, 1e-5f) << tick;
  }

  eLinkToObject* link = nullptr;
};

using LinkToFollowTest = LinkToTest;

TEST_F(LinkToFollowTest, TheRotationEasesInOverThirtyTicksThenFollowsExactly) {
  eTransform* anchor = makeAnchor();
  ThrowMailbox* actor = makeLinked("  prop link.rotationMaxInterpTime = 30\n  prop link.posOffset.z = 10");
  EXPECT_EQ(1, tell(actor, "linkTo", anchor));
  EXPECT_FALSE(actor->_flags & NF_SRP_INHERITANCE);
  // At once: the own rotation, the anchor's place and scale.
  EXPECT_EQ(turnZ(-30), actor->_local.rotation);
  EXPECT_EQ(ePoint3(100, 0, 0), actor->_local.position);
  EXPECT_EQ(2, actor->_local.scale);
  for (int32_t tick = 1; tick <= 32; ++tick) {
    if (tick == 31) anchor->_local.rotation = anchor->_world.rotation = turnZ(120);  // the anchor turns on
    step();
    const float t = std::min(1.0f, float(tick) / 30);
    expectRotation(eQuat::slerp(turnZ(-30), anchor->_world.rotation, t), actor->getWorld().rotation, tick);
    EXPECT_EQ(ePoint3(100, 0, 10), actor->getWorld().position) << "offset in world axes";
    // Its own world scale: the one it had before the link, read before the
    // world showed the anchor's.
    EXPECT_EQ(1, actor->getWorld().scale);
  }
  expectRotation(turnZ(120), actor->getWorld().rotation, 32);

  EXPECT_EQ(1, tell(actor, "unlink"));
  EXPECT_TRUE(actor->_flags & NF_SRP_INHERITANCE);
  EXPECT_EQ(nullptr, link->_target.get());
  anchor->_local.position = anchor->_world.position = ePoint3(500, 0, 0);
  step();
  EXPECT_EQ(ePoint3(100, 0, 10), actor->getWorld().position);
}

TEST_F(LinkToFollowTest, WithoutEasingOrWithIgnoreRotation) {
  eTransform* anchor = makeAnchor();
  ThrowMailbox* actor = makeLinked("");
  tell(actor, "linkTo", anchor);
  EXPECT_EQ(turnZ(90), actor->_local.rotation) << "no easing: the anchor's rotation at once";
  step();
  expectRotation(turnZ(90), actor->getWorld().rotation, 1);
  link->restart();
  EXPECT_TRUE(actor->_flags & NF_SRP_INHERITANCE);
  EXPECT_EQ(nullptr, link->_target.get());
  actor->end();
  actor->detachFromParent();
  actors.clear();

  actor = makeLinked("  prop link.ignoreRotation = true\n  prop link.posOffset.x = 7\n  prop link.rotationMaxInterpTime = 30");
  tell(actor, "linkTo", anchor);
  EXPECT_EQ(turnZ(-30), actor->_local.rotation);
  EXPECT_EQ(1, actor->_local.scale);
  anchor->_local.position = anchor->_world.position = ePoint3(100, 40, 0);
  step(3);
  // Only the place follows, without the offset; the rotation is the one linked with.
  EXPECT_EQ(ePoint3(100, 40, 0), actor->getWorld().position);
  expectRotation(turnZ(-30), actor->getWorld().rotation, 3);
  EXPECT_EQ(-1, tell(actor, "linkTo"));
}

}  // namespace
