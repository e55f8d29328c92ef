/*
 * Tests the look and neck gadgets, which on begin find a bone of an actor and install a wrapping
 * controller on it. The look gadget installs an eExtraRotMultiCtrl and the neck gadget an
 * eExtraPosMultiCtrl, each holding the bone's previous controller or its pose, with settings read
 * from the state's string properties. On end the gadgets unlink their controller and give the bone
 * back what it had. The fixture's actor, spine and head form the hierarchy every test searches.
 * Death tests check the fatal messages for missing bones and for chains end cannot unwind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/ComponentCtrl.h"
#include "anim/LookAtCtrl.h"
#include "anim/Track.h"
#include "core/lang/EnumMsg.h"
#include "ctrl_fixtures.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/Scene.h"
#include "tests/support/stream_capture.h"

using namespace ctrltest;

namespace {

// Every gadget here is made through this helper, so each has a name for the fatal messages to
// quote.
template <class G>
eRef<G> gadget(const char* name) {
  eRef<G> g = new G;
  g->setName(eString(name));
  return g;
}

// An actor "hero" with a spine and a head bone "Dummy01" below it; the head
// is keyed by an (empty) combined controller. Its script state is bare.
class LookAtTest : public ::testing::Test {
 protected:
  // Adds one text property to a section of the state; begin reads the gadget's settings from the
  // section named like the gadget.
  void prop(const char* section, const char* key, const char* text) {
    state->setStringProperty(eString(section), new StringProperty(eString(key), eString(text)));
  }

  // Members initialise in declaration order, so actor exists before spine is made under it and
  // spine before head.
  eRef<Actor> actor = new Actor(eString("hero"), nullptr);
  eTransform* spine = new eTransform(eString("Spine"), actor);
  eTransform* head = new eTransform(eString("Dummy01"), spine);
  eRef<eSRPCombineCtrl> keyed = new eSRPCombineCtrl;
  eRef<State> state = new State(eString("hero"), nullptr);

  // Each test starts with the head keyed by keyed, which the wrapping expectations compare
  // against.
  void SetUp() override { head->setSRPCtrl(keyed); }
};

TEST_F(LookAtTest, BeginWrapsTheBoneAndReadsItsSettings) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> props;  // keys of the section "look"
    bool inWorld;
    eTransform* bone;
    bool postRotated;
    int32_t axis;
    int16_t maxAngle;
  } cases[] = {
      {{}, false, head, false, 1, 10922},
      {{{"boneName", "Spine"}, {"isPostRotated", "true"}, {"axis", "2"}, {"maxAngle", "45"}}, true, spine, true, 2, 8192},
      {{{"maxAngle", "-30"}}, false, head, false, 1, -5461},
  };
  for (const Case& c : cases) {
    // Clearing the sections and resetting both bones makes each case start from the same bones and
    // properties, whatever the previous case left.
    state->_sections.clear();
    for (const auto& [key, text] : c.props) prop("look", key, text);
    spine->setSRPCtrl(nullptr);
    head->setSRPCtrl(keyed);
    eRef<eLookAtCtrl> look = gadget<eLookAtCtrl>("look");
    // Set before begin because begin copies it into the controller and, when true, records the
    // bone's parent transform as the world node.
    look->_applyInWorld = c.inWorld;
    look->begin(actor, state);
    EXPECT_EQ(look->_owner, actor.get());
    EXPECT_EQ(look->_bone.get(), c.bone);
    eRef<eExtraRotMultiCtrl> ctrl = look->getController();
    ASSERT_TRUE(ctrl);
    EXPECT_EQ(c.bone->getSRPCtrl(), ctrl.get());
    // The wrapped controller is whatever the bone held before: keyed on the head, nothing on the
    // spine.
    EXPECT_EQ(ctrl->_inner.get(), c.bone == head ? static_cast<eCtrl<eSRP>*>(keyed.get()) : nullptr);
    EXPECT_EQ(ctrl->_postRotated, c.postRotated);
    EXPECT_EQ(ctrl->_applyInWorld, c.inWorld);
    EXPECT_EQ(ctrl->_worldNode, c.inWorld ? c.bone->getParentTransform() : nullptr);
    EXPECT_EQ(look->_axis, c.axis);
    // The expected values fit degrees × 65536 / 360 truncated toward zero: 45 gives 8192, −30
    // gives −5461.33 → −5461, and the default 10922 is what 60 gives on that scale.
    EXPECT_EQ(look->_maxAngle, c.maxAngle);
    look->end(actor, state);
    EXPECT_EQ(look->_owner, nullptr);
    EXPECT_EQ(look->_bone.get(), nullptr);
    EXPECT_FALSE(look->getController());
  }
}

// With no controller on the bone, begin stores its local pose as the base to turn from, and end
// puts that exact pose back.
TEST_F(LookAtTest, ABoneWithoutControllerTurnsFromItsOwnPoseAndGetsItBack) {
  const eSRP pose = {eQuat(0, 0, 0.6f, 0.8f), ePoint3(1, 2, 3), 1};
  head->setSRPCtrl(nullptr);
  head->setLocal(pose);
  eRef<eLookAtCtrl> look = gadget<eLookAtCtrl>("look");
  look->_enabled = true;
  look->begin(actor, state);
  EXPECT_EQ(look->getController()->_inner.get(), nullptr);
  EXPECT_EQ(look->getController()->_base, pose);
  // 16384 is a quarter turn on the angle scale, about the default axis 1.
  look->setRotationAngle(16384);
  eAnimate player;
  // The controller glides toward its target, so several updates are needed before the rotation
  // differs from the pose.
  for (int32_t i = 0; i < 5; ++i) head->update(&player, 1, 1, nullptr, false);
  EXPECT_NE(head->getLocal().rotation, pose.rotation);
  EXPECT_EQ(head->getLocal().position, pose.position);
  look->end(actor, state);
  EXPECT_EQ(head->getSRPCtrl(), nullptr);
  EXPECT_EQ(head->getLocal(), pose);
}

TEST_F(LookAtTest, LookGadgetsOnOneBoneShareTheFirstController) {
  eRef<eLookAtCtrl> first = gadget<eLookAtCtrl>("first"), second = gadget<eLookAtCtrl>("second");
  first->begin(actor, state);
  eRef<eExtraRotMultiCtrl> installed = first->getController();
  second->begin(actor, state);
  EXPECT_EQ(second->getController().get(), installed.get());
  EXPECT_EQ(installed->_inner.get(), keyed.get());  // nothing new wrapped around it
  EXPECT_EQ(head->getSRPCtrl(), installed.get());

  // Whichever gadget ends first takes the shared controller out and puts the keyed one back.
  second->end(actor, state);
  EXPECT_EQ(head->getSRPCtrl(), keyed.get());
  // The first finds the bone's own controller there and leaves it alone.
  first->end(actor, state);
  EXPECT_EQ(head->getSRPCtrl(), keyed.get());
}

// When another wrapper holds the look controller, end splices it out by pointing the outer
// wrapper's inner at keyed.
TEST_F(LookAtTest, EndTakesTheLookControllerOutOfAPositionChain) {
  eRef<eLookAtCtrl> look = gadget<eLookAtCtrl>("look");
  look->begin(actor, state);
  eRef<eExtraPosMultiCtrl> outer = new eExtraPosMultiCtrl(look->getController().get());
  head->setSRPCtrl(outer);
  look->end(actor, state);
  EXPECT_EQ(head->getSRPCtrl(), outer.get());
  EXPECT_EQ(outer->_inner.get(), keyed.get());
}

TEST_F(LookAtTest, UpdateRestartAndPropertiesDriveTheController) {
  eRef<eLookAtCtrl> look = gadget<eLookAtCtrl>("look");
  look->begin(actor, state);
  eExtraRotMultiCtrl* ctrl = look->getController();
  const eQuat turn(0, 0, kHalf, kHalf);

  // Disabled: rotations are not taken, and each update aims back at none.
  look->setRotationIfEnabled(turn);
  EXPECT_EQ(ctrl->_target, eQuat::identity());
  ctrl->setRotation(turn);
  look->update(*actor);
  EXPECT_EQ(ctrl->_target, eQuat::identity());
  // Enabled: the target stays.
  look->_enabled = true;
  look->setRotationIfEnabled(turn);
  look->update(*actor);
  EXPECT_EQ(ctrl->_target, turn);

  // applyProperties copies the gadget's interpolation factor into the controller's blend.
  look->_interpolationFactor = 0.5f;
  look->applyProperties(state);
  EXPECT_EQ(ctrl->_blend, 0.5f);
  ctrl->_current = turn;
  // restart clears both the target and the glide's current rotation, so the next evaluation starts
  // from no extra turn.
  look->restart();
  EXPECT_EQ(ctrl->_target, eQuat::identity());
  EXPECT_EQ(ctrl->_current, eQuat::identity());
  look->end(actor, state);
}

TEST_F(LookAtTest, RotationAnglesTurnAboutTheChosenAxis) {
  eRef<eLookAtCtrl> look = gadget<eLookAtCtrl>("look");
  look->_enabled = true;
  look->begin(actor, state);
  const float s = std::sin(float(M_PI) / 4), c = std::cos(float(M_PI) / 4);
  const struct Case {
    int32_t axis;
    eQuat expected;  // a quarter turn
  } cases[] = {{0, {s, 0, 0, c}}, {1, {0, s, 0, c}}, {2, {0, 0, s, c}}};
  for (const Case& k : cases) {
    look->_axis = k.axis;
    look->setRotationAngle(16384);
    const eQuat got = look->getController()->_target;
    EXPECT_NEAR(got.x, k.expected.x, 1e-6) << k.axis;
    EXPECT_NEAR(got.y, k.expected.y, 1e-6) << k.axis;
    EXPECT_NEAR(got.z, k.expected.z, 1e-6) << k.axis;
    EXPECT_NEAR(got.w, k.expected.w, 1e-6) << k.axis;
  }
  // A negative angle turns the other way (the same rotation as a negated
  // quaternion of the quarter turn back).
  look->setRotationAngle(-16384);
  const eQuat back = look->getController()->_target;
  // Negating a quaternion keeps z·w, so this checks the direction whatever the sign:
  // sin(−45°)·cos(45°) = −0.5.
  EXPECT_NEAR(back.z * back.w, -0.5f, 1e-6);
  look->_axis = 3;
  EXPECT_DEATH(look->setRotationAngle(100), "axis 3 is none of 0 \\(x\\), 1 \\(y\\), 2 \\(z\\)\n\nactor:  hero\n");
  look->end(actor, state);
}

TEST_F(LookAtTest, ScriptInterfaceAndStoredDefaults) {
  struct Declared : eEnumMsg {
    void enumBoolField(const char* name, eBoolField token, bool value) override {
      items.push_back(std::string("bool ") + name + (value ? " true" : " false"));
      tokens.push_back(token.id);
    }
    void enumFloatField(const char* name, eFloatField token, float value) override {
      items.push_back(std::string("float ") + name + " " + std::to_string(value));
      tokens.push_back(token.id);
    }
    void enumStringProperty(const char* name, const eTypeInfo*, bool perInstance) override {
      items.push_back(std::string("text ") + name + (perInstance ? "" : " static"));
    }
    std::vector<std::string> items;
    std::vector<int32_t> tokens;
  } look, neck;
  // The dispatcher lists the declared fields in order and returns -1; none of the text properties
  // is marked static.
  EXPECT_EQ(eLookAtCtrl::typeInfo.dispatcher(nullptr, &look), -1);
  EXPECT_EQ(look.items, (std::vector<std::string>{"bool enabled false", "text isPostRotated", "text axis",
                                                  "text maxAngle", "text boneName", "float interpolationFactor 0.200000",
                                                  "bool applyInWorld false"}));
  EXPECT_EQ(eGiraffeNeck::typeInfo.dispatcher(nullptr, &neck), -1);
  EXPECT_EQ(neck.items, (std::vector<std::string>{"text neckName"}));

  // A new gadget starts at the declared defaults; the tokens reach its fields.
  eRef<eLookAtCtrl> g = gadget<eLookAtCtrl>("look");
  EXPECT_FALSE(g->_enabled);
  EXPECT_EQ(g->_interpolationFactor, 0.2f);
  EXPECT_FALSE(g->_applyInWorld);
  // Only the bool and float fields push tokens, so tokens 0, 1 and 2 are enabled,
  // interpolationFactor and applyInWorld.
  eFieldWrite(g, look.tokens[0], true);
  eFieldWrite(g, look.tokens[1], 0.7f);
  eFieldWrite(g, look.tokens[2], true);
  EXPECT_TRUE(g->_enabled);
  EXPECT_EQ(g->_interpolationFactor, 0.7f);
  EXPECT_TRUE(g->_applyInWorld);
  // Every message is passed on.
  eRef<eMsg> m = new eMsg(eString("enabled"));
  EXPECT_EQ(g->send(g, m), -1);
}

// The actor itself carries the bone's default name, so begin picks the actor as the bone, and the
// gadget then holds a reference to the actor that holds it. The instance counts returning to their
// start show that leaving the scope frees all of them.
TEST_F(LookAtTest, AnActorAsItsOwnBoneIsNoCycle) {
  const int32_t nodes = eNode::IC, gadgets = Gadget::IC, ctrls = eCtrlBase::IC;
  {
    eKeepCurrentScene keep;
    eRef<eScene> scene = new eScene;
    Actor* self = new Actor(eString("Dummy01"), scene);
    eRef<eLookAtCtrl> look = gadget<eLookAtCtrl>("look");
    self->_gadgets.append(look.get());
    StreamCapture out(std::cout);
    look->begin(self, state);
    // Begin writes exactly this line to standard output in this case.
    EXPECT_EQ(out.text(), "#########CYLCLE eRef\n");
    EXPECT_EQ(look->_bone.get(), self);
    EXPECT_EQ(self->getSRPCtrl(), look->getController().get());
  }
  EXPECT_EQ(eNode::IC, nodes);
  EXPECT_EQ(Gadget::IC, gadgets);
  EXPECT_EQ(eCtrlBase::IC, ctrls);
}

TEST_F(LookAtTest, ABoneIsCountedWhileTheGadgetHoldsIt) {
  eRef<eLookAtCtrl> look = gadget<eLookAtCtrl>("look");
  look->begin(actor, state);
  const int32_t nodes = eNode::IC;
  // Detaching does not drop the head's count, since the gadget's reference keeps it; only end
  // releases it, lowering the count by one.
  spine->detachChild(head);  // the gadget still turns it
  EXPECT_EQ(eNode::IC, nodes);
  EXPECT_EQ(look->_bone.get(), head);
  look->end(actor, state);
  EXPECT_EQ(eNode::IC, nodes - 1);
}

TEST_F(LookAtTest, GiraffeNeckRaisesTheNeckInWorldZ) {
  spine->_world = {eQuat::identity(), ePoint3(0, 0, 100), 1};
  eRef<eGiraffeNeck> neck = gadget<eGiraffeNeck>("neck");
  prop("neck", "neckName", "Dummy01");
  neck->begin(actor, state);
  eRef<eExtraPosMultiCtrl> ctrl = neck->_ctrl;
  ASSERT_TRUE(ctrl);
  EXPECT_EQ(head->getSRPCtrl(), ctrl.get());
  EXPECT_EQ(ctrl->_inner.get(), keyed.get());
  EXPECT_FALSE(ctrl->_scaleMode);
  EXPECT_EQ(ctrl->getReferenceNode(), spine);
  const struct Case {
    float height;
    bool on;
    float extension;
  } cases[] = {{130, true, 30}, {60, true, 0}, {100, true, 0}, {130, false, 0}};
  for (const Case& c : cases) {
    neck->setNeckHeight(c.height, c.on);
    EXPECT_EQ(neck->getNeckExtension(), c.extension) << c.height << " " << c.on;
    EXPECT_EQ(ctrl->getOffset(), ePoint3(0, 0, c.extension));
  }
  // A second begin keeps what is installed.
  neck->begin(actor, state);
  EXPECT_EQ(neck->_ctrl.get(), ctrl.get());
  neck->end(actor, state);
  EXPECT_EQ(head->getSRPCtrl(), keyed.get());
  EXPECT_FALSE(neck->_ctrl);
  EXPECT_EQ(neck->_owner, nullptr);
}

TEST_F(LookAtTest, GiraffeNeckWithoutControllerKeepsItsPose) {
  const eSRP pose = {eQuat::identity(), ePoint3(0, 0, 40), 1};
  head->setSRPCtrl(nullptr);
  head->setLocal(pose);
  eRef<eGiraffeNeck> neck = gadget<eGiraffeNeck>("neck");
  neck->begin(actor, state);
  neck->setNeckHeight(20, true);
  eAnimate player;
  head->update(&player, 1, 1, nullptr, false);
  // The neck offset of 20 on z lifts the pose's 40 to 60 without touching the stored base pose,
  // which end restores.
  EXPECT_EQ(head->getLocal().position, ePoint3(0, 0, 60));
  neck->end(actor, state);
  EXPECT_EQ(head->getSRPCtrl(), nullptr);
  EXPECT_EQ(head->getLocal(), pose);
}

using LookAtDeathTest = LookAtTest;

TEST_F(LookAtDeathTest, MissingBonesAndUnknownChainsAreFatal) {
  eRef<eLookAtCtrl> look = gadget<eLookAtCtrl>("look");
  prop("look", "boneName", "Neck");
  // Each EXPECT_DEATH runs its statement in a child process, so the test carries on with the
  // fixture unchanged.
  EXPECT_DEATH(look->begin(actor, state), "no bone named : 'Neck' in actor : 'hero'");
  // A node of that name that is no transform is no bone either.
  new eNode(eString("Neck"), spine);
  EXPECT_DEATH(look->begin(actor, state), "no bone named : 'Neck' in actor : 'hero'");
  eRef<eGiraffeNeck> neck = gadget<eGiraffeNeck>("neck");
  prop("neck", "neckName", "Neck");
  EXPECT_DEATH(neck->begin(actor, state), "no bone named: 'Neck'\n\nactor:  hero\nscript: \ngadget: eGiraffeNeck neck");

  // A position wrapper around something else than the look controller.
  look = gadget<eLookAtCtrl>("look2");
  look->begin(actor, state);
  // A position wrapper around keyed, not around the look controller, leaves end no chain it knows
  // how to unwind.
  head->setSRPCtrl(new eExtraPosMultiCtrl(keyed.get()));
  EXPECT_DEATH(look->end(actor, state), "problems\n\nactor:  hero\nscript: \ngadget: eLookAtCtrl look2");
  // The neck's controller replaced by another.
  neck = gadget<eGiraffeNeck>("neck2");
  neck->begin(actor, state);
  // Once keyed replaces the neck's controller, end no longer finds its own and dies.
  head->setSRPCtrl(keyed);
  EXPECT_DEATH(neck->end(actor, state), "problems\n\nactor:  hero\nscript: \ngadget: eGiraffeNeck neck2");
}

TEST(LookAtSceneTest, AKeyedBoneEndsAtTheTargetAfterItsKeyedRotation) {
  eKeepCurrentScene keep;
  eRef<eScene> scene = new eScene;
  Actor* actor = new Actor(eString("hero"), scene);
  actor->_tracks.append(new eTrack(eString("look"), 0, 200, LT_REPEAT));
  actor->play(0, 0, 0);
  eTransform* head = new eTransform(eString("Dummy01"), actor);
  eRef<eRotationTrack> nod = new eRotationTrack;
  const eQuat tilt(0.6f, 0, 0, 0.8f);
  nod->_keys.append(key(0.0f, eQuat::identity(), eQuat::identity(), eQuat::identity()));
  nod->_keys.append(key(200.0f, tilt, tilt, tilt));
  eRef<eSRPCombineCtrl> keyed = new eSRPCombineCtrl;
  keyed->setRotCtrl(nod);
  head->setSRPCtrl(keyed);

  eRef<State> state = new State(eString("hero"), nullptr);
  eRef<eLookAtCtrl> look = gadget<eLookAtCtrl>("look");
  look->_enabled = true;
  look->begin(actor, state);
  const eQuat turn(0, 0, kHalf, kHalf);
  look->setRotationIfEnabled(turn);
  for (int32_t t = 1; t <= 90; ++t) scene->update(1, float(t));

  eQuat expected;
  // The extra turn composes before the keyed rotation, since neither post-rotation nor world mode
  // is set.
  expected.setProduct(turn, nod->evaluate(90));
  const eQuat got = head->getLocal().rotation;
  EXPECT_NEAR(got.x, expected.x, 1e-4);
  EXPECT_NEAR(got.y, expected.y, 1e-4);
  EXPECT_NEAR(got.z, expected.z, 1e-4);
  EXPECT_NEAR(got.w, expected.w, 1e-4);
  // Checks that the keyed part is not identity at time 90, so the result could not have been
  // matched by the turn alone.
  EXPECT_NE(nod->evaluate(90), eQuat::identity());
  look->end(actor, state);
}

}  // namespace
