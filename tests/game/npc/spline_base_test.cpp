// The spline follower base: which spline it binds at begin, what it answers
// in a script, where it puts its owner, and what it gives the cameras and
// its subclasses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/ComponentCtrl.h"
#include "anim/Ctrl.h"
#include "anim/PathConstrainCtrl.h"
#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/npc/SplineBase.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Float.h"
#include "jix/Namespace.h"
#include "scene/Scene.h"
#include "tests/game/npc/spline_fixture.h"

namespace {

// An SRP controller that answers one transform.
class SplineBaseFixedCtrl : public eCtrl<eSRP> {
 public:
  explicit SplineBaseFixedCtrl(const eSRP& value) : _value(value) {}
  eSRP evaluate(float) const override { return _value; }
  using eCtrl<eSRP>::evaluate;
  eSRP _value;
};

const char kSplineBaseRunner[] = "?actor Runner { gadget eSplineBase sb default state Idle { } }";

}  // namespace

TEST_F(SplineBaseTest, BeginBindsTheSplineNamedLikeTheNearestAncestorWithoutHash) {
  // course: lake (another name), #arrange/#row/runner, then course.track.
  eGroup* course = new eGroup(eString("course"), scene);
  splineBaseTrack("lake", course, {0, 0, 0}, {100, 0, 0});
  eGroup* row = new eGroup(eString("#row"), new eGroup(eString("#arrange"), course));
  eBezierSplineNode* track = splineBaseTrack("course.track", course, {0, 0, 0}, {1000, 0, 0});
  Actor* actor = runner(row, kSplineBaseRunner);
  eSplineBase* follower = followerOf(actor);
  ASSERT_NE(nullptr, follower);
  EXPECT_EQ(track, follower->_spline.get());

  // Begin again: the parameter and the owner's place stay as they were.
  follower->_parameter = 0.4f;
  actor->_local.position = ePoint3(5, 6, 7);
  follower->begin(actor, nullptr);
  EXPECT_EQ(track, follower->_spline.get());
  EXPECT_EQ(0.4f, follower->_parameter);
  EXPECT_EQ(ePoint3(5, 6, 7), actor->_local.position);

  // Without useDefaultSpline nothing is bound, and nothing is missing.
  Actor* loose = runner(scene, "?actor Loose { gadget eSplineBase sb prop sb.useDefaultSpline = false\n"
                               "  default state Idle { } }");
  EXPECT_EQ(nullptr, followerOf(loose)->_spline.get());
  EXPECT_FALSE(followerOf(loose)->_useDefaultSpline);
}

TEST_F(SplineBaseTest, NoSplineToBindIsFatal) {
  // Only "#" groups above the actor; a holder without a spline of its name.
  EXPECT_DEATH(
      {
        eRef<eGroup> top = new eGroup(eString("#top"), nullptr);
        runner(top, kSplineBaseRunner);
      },
      "Cannot find spline attached to actor 'runner'");
  EXPECT_DEATH(
      {
        eGroup* course = new eGroup(eString("course"), scene);
        splineBaseTrack("track", course, {0, 0, 0}, {100, 0, 0});
        runner(course, kSplineBaseRunner);
      },
      "Cannot find spline attached to actor 'runner'");
}

TEST_F(SplineBaseTest, APlainOneInAScriptAnswersItsConditionsAndMessages) {
  // The script binds the track itself, then asks for the end.
  eBezierSplineNode* track = splineBaseTrack("track", scene, {0, 0, 0}, {0, 1000, 0});
  Actor* actor = runner(scene,
                        "?actor Runner {\n"
                        "  gadget eSplineBase sb gadget Float ends gadget Float mids gadget Float starts\n"
                        "  prop sb.useDefaultSpline = false\n"
                        "  node eBezierSplineNode track (\"../track\")\n"
                        "  when me.go() sb.setSpline(track)\n"
                        "  when me.finish() sb.setAtEnd\n"
                        "  when me.check() {\n"
                        "    if (sb.isAtEnd()) ends.inc\n"
                        "    if (sb.isAtNavi(\"mid\")) mids.inc\n"
                        "    if (sb.isAtNavi(\"start\")) starts.inc\n"
                        "  }\n"
                        "  default state Idle { }\n"
                        "}\n");
  eSplineBase* follower = followerOf(actor);
  ASSERT_NE(nullptr, follower);
  Float* ends = floatNamed(actor, "ends");
  Float* mids = floatNamed(actor, "mids");
  Float* starts = floatNamed(actor, "starts");
  ASSERT_TRUE(ends && mids && starts);
  auto counts = [&] { return std::vector<float>{ends->_value, mids->_value, starts->_value}; };

  tell(actor, "check");
  EXPECT_EQ((std::vector<float>{0, 0, 0}), counts()) << "no spline: not at a knot, not at the end";

  follower->_parameter = 0.7f;
  actor->_local.position = ePoint3(1, 2, 3);
  tell(actor, "go");
  ASSERT_EQ(track, follower->_spline.get());
  EXPECT_EQ(0, follower->_parameter);
  EXPECT_EQ(0, follower->_previousParameter);
  EXPECT_EQ(ePoint3(0, 0, 0), actor->_local.position) << "placed at the start";
  tell(actor, "check");
  EXPECT_EQ((std::vector<float>{0, 0, 1}), counts()) << "standing at 0: the first knot";

  // Passing the middle knot forwards or backwards.
  for (float from : {0.49f, 0.51f}) {
    follower->_previousParameter = from;
    follower->_parameter = 1 - from;
    tell(actor, "check");
  }
  EXPECT_EQ((std::vector<float>{0, 2, 1}), counts());

  tell(actor, "finish");
  EXPECT_EQ(1, follower->_parameter);
  EXPECT_EQ(1, follower->_previousParameter);
  tell(actor, "check");
  EXPECT_EQ((std::vector<float>{1, 2, 1}), counts()) << "at the end at once, no knot passed";
  // At the end of a course along +y, facing along it: the half turn is
  // 3.14159, which gives 32767 where pi would give 32768.
  EXPECT_TRUE(actor->_local.position.nearlyEquals(ePoint3(0, 1000, 0), 1e-3f));
  EXPECT_EQ((eAxisAngle{ePoint3(0, 0, 1), 32767}.toQuat()), actor->_local.rotation);

  // Just short of the end is not the end.
  follower->_parameter = 0.99999994f;
  tell(actor, "check");
  EXPECT_EQ(1, ends->_value);
}

TEST_F(SplineBaseTest, PositionTickRestartAndTheOwnersControllerTransform) {
  Actor* actor = runner(scene, "?actor Loose { gadget eSplineBase sb prop sb.useDefaultSpline = false\n"
                               "  default state Idle { } }");
  eSplineBase* follower = followerOf(actor);
  EXPECT_EQ(30, follower->updateRate());
  EXPECT_STREQ("eSplineBase", follower->familyName());

  // Unbound: the owner's place; bound: the curve point in the node's space.
  actor->_world.position = ePoint3(7, 8, 9);
  ePoint3 at;
  EXPECT_EQ(ePoint3(7, 8, 9), follower->getPosition(at));
  eTransform* moved = new eTransform(eString("moved"), scene);
  moved->_world.position = ePoint3(0, 0, 500);
  eRef<eMsg> bind = new eRefMsg(eString("setSpline"), splineBaseTrack("track", moved, {0, 0, 0}, {1000, 0, 0}));
  EXPECT_EQ(1, follower->handleMessage(bind));
  follower->_parameter = 0.5f;
  EXPECT_TRUE(follower->getPosition(at).nearlyEquals(ePoint3(500, 0, 0), 1e-3f));

  // A tick starts from where the last one ended; a restart goes back to 0.
  follower->update(*actor->player());
  EXPECT_EQ(0.5f, follower->_previousParameter);
  follower->restart();
  EXPECT_EQ(0, follower->_parameter);
  EXPECT_EQ(0, follower->_previousParameter);

  // The controller's value only while it acts relative to the first place.
  EXPECT_EQ(eSRP::identity(), follower->getOwnerCtrlSRP()) << "no controller";
  const eSRP root{eQuat::identity(), ePoint3(0, -3, 0), 1};
  actor->setSRPCtrl(new SplineBaseFixedCtrl(root));
  actor->_flags |= NF_CTRL_AS_CHANGE;
  EXPECT_EQ(root, follower->getOwnerCtrlSRP());
  actor->_flags &= ~NF_CTRL_AS_CHANGE;
  EXPECT_EQ(eSRP::identity(), follower->getOwnerCtrlSRP());
}

namespace {

const char kSplineBaseFromCtrl[] =
    "?actor Runner { gadget eSplineBase sb prop sb.takeSplineFromCtrl = true default state Idle { } }";

// A combined transform controller whose position runs along the spline.
eSRPCombineCtrl* splineBasePathAnimation(eBezierSplineNode* spline) {
  eSRPCombineCtrl* combined = new eSRPCombineCtrl;
  combined->setPosCtrl(new ePathConstrainCtrl(spline));
  return combined;
}

}  // namespace

TEST_F(SplineBaseTest, TheStateCanTakeTheSplineOfThePathAnimation) {
  // The scene search would find course.track; the animation runs on "other".
  eGroup* course = new eGroup(eString("course"), scene);
  splineBaseTrack("course.track", course, {0, 0, 0}, {1000, 0, 0});
  eBezierSplineNode* other = splineBaseTrack("other", scene, {0, 0, 0}, {0, 1000, 0});
  Actor* actor = runner(course, kSplineBaseFromCtrl,
                        [other](Actor* a) { a->setSRPCtrl(splineBasePathAnimation(other)); });
  EXPECT_EQ(other, followerOf(actor)->_spline.get());
}

TEST_F(SplineBaseTest, APathAnimationWithoutASplineIsFatal) {
  // No controller at all; a path constraint that follows no spline.
  EXPECT_DEATH(runner(scene, kSplineBaseFromCtrl), "Cannot find pathConstrainCtrl attached to actor 'runner'");
  EXPECT_DEATH(
      runner(scene, kSplineBaseFromCtrl, [](Actor* a) { a->setSRPCtrl(splineBasePathAnimation(nullptr)); }),
      "Cannot find pathConstrainCtrl attached to actor 'runner'");
}

TEST_F(SplineBaseTest, AKnotCountsOnceBetweenTheTwoParametersAndNothingCountsUnbound) {
  Actor* actor = runner(scene, "?actor Loose { gadget eSplineBase sb prop sb.useDefaultSpline = false\n"
                               "  default state Idle { } }");
  eSplineBase* follower = followerOf(actor);
  auto atNavi = [&](float from, float to, const char* tag) {
    follower->_previousParameter = from;
    follower->_parameter = to;
    eRef<eString2> text = new eString2(eString(tag));
    return follower->status(eString("isAtNavi"), text.get());
  };
  // Unbound: at the end and at the start alike, nothing holds.
  follower->_parameter = 1;
  EXPECT_FALSE(follower->status(eString("isAtEnd"), nullptr));
  EXPECT_FALSE(atNavi(0, 0.1f, "start"));
  EXPECT_FALSE(atNavi(0.2f, 0.3f, ""));

  splineBaseTrack("track", scene, {0, 0, 0}, {1000, 0, 0});
  eRef<eMsg> bind = new eRefMsg(eString("setSpline"), scene->findChild(eString("track")));
  ASSERT_EQ(1, follower->handleMessage(bind));
  const struct {
    float from, to;
    const char* tag;
    bool holds;
  } cases[] = {
      {0.2f, 0.3f, "", true},          // no knot passed: the empty tag
      {0.3f, 0.2f, "", true},          // backwards too
      {0, 0.1f, "", false},            // from the start: the first knot's tag
      {0.1f, 0, "start", true},        // the lower parameter counts
      {0.49f, 0.51f, "", false},       // the middle knot passed
      {0.51f, 0.49f, "mid", true},     // backwards over it
      {0.51f, 0.49f, "Mid", false},    // case counts
      {0.6f, 0.99f, "finish", false},  // short of the last knot
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " \"" + c.tag + "\"");
    EXPECT_EQ(c.holds, atNavi(c.from, c.to, c.tag));
  }
  follower->_parameter = 1;
  EXPECT_TRUE(follower->status(eString("isAtEnd"), nullptr));
}
