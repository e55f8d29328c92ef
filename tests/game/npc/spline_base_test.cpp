// The spline follower base: which spline it binds at begin, what it answers
// in a script, where it puts its owner, and what it gives the cameras and
// its subclasses.
#include <gtest/gtest.h>

#include <vector>

#include "anim/Ctrl.h"
#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "core/lang/TypedMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/npc/SplineBase.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Float.h"
#include "jix/Namespace.h"
#include "scene/Scene.h"

namespace {

// A straight spline from a to b through a middle knot, tagged "start", "mid",
// "finish", handles a third of each segment in (the curve moves evenly).
eBezierSplineNode* splineBaseTrack(const char* name, eGroup* parent, const ePoint3& a, const ePoint3& b) {
  eRef<eSpline3D> s = new eSpline3D;
  const ePoint3 third = (b - a) * (1.0f / 6);
  const char* tags[] = {"start", "mid", "finish"};
  for (int32_t i = 0; i < 3; ++i) {
    const ePoint3 p = a + (b - a) * (0.5f * float(i));
    s->addKnot(p, p - third, p + third, eString(tags[i]));
  }
  eBezierSplineNode* node = new eBezierSplineNode;
  node->setName(eString(name));
  node->_splines.append(s);
  parent->attachChild(node, -1);
  return node;
}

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

class SplineBaseTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (Actor* actor : begun) actor->end();
  }
  // An actor named "runner" under parent, bound to the script and begun.
  Actor* runner(eGroup* parent, const char* script) {
    Actor* actor = new Actor(eString("runner"), parent);
    eRef<eRefCounter> compiled = compileScript(script);
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    EXPECT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    begun.push_back(actor);
    return actor;
  }
  static eSplineBase* followerOf(Actor* actor) {
    return static_cast<eSplineBase*>(actor->findGadget(&eSplineBase::typeInfo));
  }
  static Float* floatNamed(Actor* actor, const char* name) {
    for (const eRef<Gadget>& g : actor->_gadgets)
      if (g && g->_name.equalsText(name)) return eKindCast<Float>(g.get());
    return nullptr;
  }
  static int32_t tell(eObject* to, const char* name) {
    eRef<eMsg> m = new eMsg(eString(name));
    return to->handleMessage(m);
  }

  eRef<eScene> scene = new eScene;
  std::vector<Actor*> begun;
};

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
