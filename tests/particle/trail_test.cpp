// The motion trail: the rearranged tree and its restoration, the copies
// showing the transforms of earlier updates at growing alpha (and shrinking
// scale), the clearing when the actor hides or fades out, and a copy read
// back from the test window.
#include "particle/MotionTrail.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/GlutShell.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "render/DrawContext.h"
#include "render/Environment.h"
#include "render/Material.h"
#include "render/MaterialState.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "tests/scene/geometry_fixtures.h"
#include "tests/support/death_output.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// Each test gets a fresh scene made current. Actors begun through start are listed in begun so
// TearDown can end them. A test that ends an actor itself clears begun, so TearDown does not end
// that actor a second time.
class TrailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = new eScene;
    eScene::setCurrent(scene);
  }
  // Ending the listed actors comes first, while the scene is still referenced, so each trail can
  // restore its tree and unregister. Only then are the scene and cache dropped and the earlier
  // current scene put back.
  void TearDown() override {
    for (Actor* actor : begun) actor->end();
    begun.clear();
    scene = nullptr;
    Cache::clear();
    eScene::setCurrent(previous);
  }
  // An actor "ghost" under the scene, built by the caller, then bound to a
  // script declaring the trail with the properties, begun.
  Actor* ghost() { return new Actor(eString("ghost"), scene); }
  // The props text is spliced between the gadget line and the default state, so each property line
  // must end in a newline. The returned gadget is whatever the actor finds by eOMB's type info
  // after begin, which may be null.
  eOMB* start(Actor* actor, const std::string& props) {
    const std::string script = "?actor Ghost {\n  gadget eOMB trail\n" + props + "  default state S { }\n}\n";
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actor->begin();
    begun.push_back(actor);
    return static_cast<eOMB*>(actor->findGadget(&eOMB::typeInfo));
  }
  // One tick with the actor at x.
  void tickAt(Actor* actor, float x) {
    // Marking the bound dirty makes the next scene update take the new position. The clock
    // advances by one per call, so the k-th tick runs at time k.
    actor->_local.position = ePoint3(x, 0, 0);
    actor->markBoundDirty();
    time += 1;
    scene->update(1, time);
  }
  static std::string names(eGroup* group) {
    std::string out;
    for (int32_t i = 0; i < group->childCount(); ++i)
      out += (i ? " " : "") + std::string(group->childAt(i)->getName().c_str());
    return out;
  }
  // Starts at child 1 and so skips the #original group at index 0: one character per copy, '+' if
  // visible. With numSteps n the string has n - 1 characters.
  static std::string shown(eGroup* root) {
    std::string out;
    for (int32_t i = 1; i < root->childCount(); ++i) out += root->childAt(i)->hasFlag(NF_VISIBLE) ? '+' : '-';
    return out;
  }
  static eTransform* copyAt(eGroup* root, int32_t i) { return static_cast<eTransform*>(root->childAt(i)); }

  // Read when the fixture is constructed, before SetUp replaces the current scene.
  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene;
  std::vector<Actor*> begun;
  float time = 0;
};

using TrailDeathTest = TrailTest;

TEST_F(TrailTest, BeginMovesTheChildrenUnderTheOriginalAndAddsHiddenBlendedCopiesThatEndTakesAway) {
  Actor* actor = ghost();
  eTransform* body = new eTransform(eString("body"), actor);
  eRef<eMaterial> solid = new eMaterial(nullptr);
  solid->_flags = eMaterial::ALPHA_TEST | eMaterial::TWO_SIDED;
  eRef<eMaterial> glow = new eMaterial(nullptr);
  // The transparency mode is held in _flags shifted left by one, as the flag checks on the copies
  // below compare against TM_BLEND << 1.
  glow->_flags = eMaterial::TM_ADDITIVE << 1;
  eTriMesh* skin = geotest::colouredQuad("skin", body, solid, 1, ePoint3(), ePoint4(1, 1, 1, 1));
  // Gives the skin collision, so the test can see that the copies lose it while the original keeps
  // it.
  skin->setNoCollideFlags(0);
  geotest::colouredQuad("halo", body, glow, 1, ePoint3(), ePoint4(1, 1, 1, 1));
  new eTransform(eString("cape"), actor);
  eOMB* trail = start(actor, "  prop trail.numSteps = 4\n");
  ASSERT_NE(nullptr, trail);

  // With numSteps 4, begin builds numSteps - 1 = 3 copies beside the #original group.
  EXPECT_EQ("#original #copy#1 #copy#2 #copy#3", names(actor));
  eGroup* original = static_cast<eGroup*>(actor->childAt(0));
  EXPECT_EQ("body cape", names(original)) << "in their old order";
  EXPECT_EQ(body, original->childAt(0));
  EXPECT_EQ("---", shown(actor));
  for (int32_t i = 1; i <= 3; ++i) {
    eGroup* copy = static_cast<eGroup*>(actor->childAt(i));
    ASSERT_EQ("body cape", names(copy));
    eGroup* copyBody = static_cast<eGroup*>(copy->childAt(0));
    eTriMesh* copySkin = static_cast<eTriMesh*>(copyBody->childAt(0));
    eTriMesh* copyHalo = static_cast<eTriMesh*>(copyBody->childAt(1));
    EXPECT_NE(skin, copySkin) << "deep copies";
    EXPECT_FALSE(copySkin->hasCollision());
    EXPECT_TRUE(skin->hasCollision()) << "the original keeps its collision";
    // Each copy's opaque mesh gets its own blended material, while the shared solid material keeps
    // its alpha test, as checked after the loop.
    ASSERT_NE(solid.get(), copySkin->getMaterial());
    EXPECT_EQ(eMaterial::TM_BLEND, copySkin->getMaterial()->getTransparencyMode());
    EXPECT_EQ(eMaterial::TWO_SIDED | (eMaterial::TM_BLEND << 1), copySkin->getMaterial()->_flags)
        << "no alpha test";
    EXPECT_TRUE(copySkin->hasFlag(NF_PASS2));
    EXPECT_EQ(glow.get(), copyHalo->getMaterial()) << "additive materials are kept";
  }
  EXPECT_EQ(solid.get(), skin->getMaterial());
  EXPECT_EQ(eMaterial::ALPHA_TEST | eMaterial::TWO_SIDED, solid->_flags);
  EXPECT_EQ(trail->registeredIn(), scene.get());

  // End undoes begin: the children go back directly under the actor, the trail leaves the scene's
  // registration, and its root is released.
  actor->end();
  begun.clear();
  EXPECT_EQ("body cape", names(actor));
  EXPECT_EQ(body, actor->childAt(0));
  EXPECT_EQ(nullptr, trail->registeredIn());
  EXPECT_EQ(nullptr, trail->_root.get());
}

TEST_F(TrailTest, EachCopyShowsAnEarlierUpdateOldestFaintestAndNeverTheCurrentOne) {
  // Two steps: one copy at half the master alpha, one update behind.
  {
    Actor* actor = ghost();
    new eTransform(eString("body"), actor);
    eOMB* trail = start(actor, "  prop trail.numSteps = 2\n");
    trail->_masterAlpha.set(0.8f);
    // With two steps there is a single copy. The first update only records x 10 and shows nothing.
    tickAt(actor, 10);
    EXPECT_EQ("-", shown(actor)) << "after the first update nothing is recorded yet to show";
    tickAt(actor, 30);
    EXPECT_EQ("+", shown(actor));
    // The copy holds the previous update's world x, relative to the actor. At x 30 that is 10 - 30
    // = -20; after the tick at 60 it is 30 - 60 = -30.
    EXPECT_EQ(ePoint3(-20, 0, 0), copyAt(actor, 1)->_local.position) << "at x 10 in the world";
    // 0.4 is the master alpha 0.8 times 1/2, copy 1 of numSteps 2.
    EXPECT_FLOAT_EQ(0.4f, copyAt(actor, 1)->_alpha);
    tickAt(actor, 60);
    EXPECT_EQ(ePoint3(-30, 0, 0), copyAt(actor, 1)->_local.position);
    // Released while begun: the trail ends as the actor dies.
    eRef<eOMB> kept = trail;
    // kept holds a reference to the gadget. Clearing begun keeps TearDown from ending an actor
    // that detaching has already released; detaching is what ends the trail here.
    begun.clear();
    actor->detachFromParent();
    EXPECT_EQ(nullptr, kept->registeredIn());
    EXPECT_EQ(nullptr, kept->_root.get());
  }
  // Four steps: the trail grows by one copy per update up to three.
  Actor* actor = ghost();
  new eTransform(eString("body"), actor);
  eOMB* trail = start(actor, "  prop trail.numSteps = 4\n");
  EXPECT_FLOAT_EQ(1, trail->_masterAlpha.value()) << "the default master alpha";
  // The first update records only. Each later update shows one more copy, up to numSteps - 1 = 3.
  const char* growth[] = {"---", "+--", "++-", "+++", "+++"};
  for (int32_t k = 0; k < 5; ++k) {
    tickAt(actor, 100.0f * float(k + 1));
    EXPECT_EQ(growth[k], shown(actor)) << "update " << k + 1;
  }
  // At x 500 the copies stand at 200, 300 and 400 with alpha 1/4, 2/4, 3/4.
  for (int32_t i = 1; i <= 3; ++i) {
    // Copy i shows the x recorded i updates before the newest older one: for example copy 1 is 200
    // - 500 = -300 and copy 3 is 400 - 500 = -100. Alpha is i / numSteps.
    EXPECT_EQ(ePoint3(100.0f * float(i + 1) - 500, 0, 0), copyAt(actor, i)->_local.position) << i;
    EXPECT_FLOAT_EQ(0.25f * float(i), copyAt(actor, i)->_alpha) << i;
    EXPECT_FLOAT_EQ(1, copyAt(actor, i)->_local.scale) << "no useScale";
  }
  // _writeCount counts all five updates, while _numSamples stops at the three copies.
  EXPECT_EQ(5, trail->_writeCount);
  EXPECT_EQ(3, trail->_numSamples);
  // A script that changes the slots later changes nothing of the trail begin
  // built: more would walk past the copies, fewer would leave a ring of none.
  for (const int32_t steps : {9, 1}) {
    // Both results match the ring of three built at begin simply advancing. At 600 it holds
    // 300..500, so copy 1 is -300; after the next tick at 600 it holds 400..600, so copy 1 is
    // -200.
    trail->_numSteps = steps;
    tickAt(actor, 600);
    EXPECT_EQ("+++", shown(actor)) << steps;
    EXPECT_EQ(3, trail->_numSamples) << steps;
    EXPECT_EQ(ePoint3(steps == 9 ? -300 : -200, 0, 0), copyAt(actor, 1)->_local.position) << steps;
  }
  actor->end();
  begun.clear();
  EXPECT_EQ("body", names(actor));
}

TEST_F(TrailTest, HidingDisablingOrFadingOutClearsTheTrailWhichRestartsEmpty) {
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers.
    void (*off)(Actor*, eOMB*);
    void (*on)(Actor*, eOMB*);
  } cases[] = {
      {"hidden", [](Actor* a, eOMB*) { a->clearFlag(NF_VISIBLE); }, [](Actor* a, eOMB*) { a->setFlag(NF_VISIBLE); }},
      {"disabled", [](Actor* a, eOMB*) { a->clearFlag(NF_ENABLED); },
       [](Actor* a, eOMB*) { a->setFlag(NF_ENABLED); }},
      {"alpha 0", [](Actor*, eOMB* t) { t->_masterAlpha.set(0); }, [](Actor*, eOMB* t) { t->_masterAlpha.set(1); }},
      {"cleared",
       [](Actor*, eOMB* t) {
         // The clear message answers 1 and empties the trail at once. That is why this case skips
         // the extra tick below.
         eRef<eMsg> m = new eMsg(eString("clear"));
         EXPECT_EQ(1, t->handleMessage(m));
       },
       [](Actor*, eOMB*) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Actor* actor = ghost();
    new eTransform(eString("body"), actor);
    eOMB* trail = start(actor, "  prop trail.numSteps = 3\n");
    // With three steps, ticks at 10, 20 and 30 fill both copies.
    for (int32_t k = 1; k <= 3; ++k) tickAt(actor, 10.0f * float(k));
    ASSERT_EQ("++", shown(actor));
    c.off(actor, trail);
    // Hiding, disabling and zero alpha only take effect on the next update.
    if (std::string(c.what) != "cleared") tickAt(actor, 40);
    EXPECT_EQ("--", shown(actor)) << "all at once";
    EXPECT_EQ(0, trail->_numSamples);
    EXPECT_EQ(0, trail->_writeCount);
    c.on(actor, trail);
    // Back on, the tick at 50 records without showing. The tick at 60 then shows copy 1 at 50 - 60
    // = -10.
    tickAt(actor, 50);
    EXPECT_EQ("--", shown(actor)) << "the history starts over";
    tickAt(actor, 60);
    EXPECT_EQ("+-", shown(actor));
    EXPECT_EQ(ePoint3(-10, 0, 0), copyAt(actor, 1)->_local.position) << "x 50, nothing from before";
    // Each case builds its own actor and ends it here, so the next case starts from a fresh trail.
    actor->end();
    begun.clear();
  }
}

TEST_F(TrailTest, OlderCopiesShrinkByTheFourthRootOfTheirShare) {
  Actor* actor = ghost();
  new eTransform(eString("body"), actor);
  actor->_local.scale = 2;
  start(actor, "  prop trail.numSteps = 16\n  prop trail.useScale = true\n");
  // Sixteen ticks at numSteps 16 fill all 15 copies.
  for (int32_t k = 1; k <= 16; ++k) tickAt(actor, float(k));
  // Copy 1 of 15 stands at t = 1/16: half its recorded scale, under the
  // actor's own scale 2.
  EXPECT_FLOAT_EQ(0.5f, copyAt(actor, 1)->_local.scale);
  // The alpha is master alpha 1 times 1/16.
  EXPECT_FLOAT_EQ(1.0f / 16, copyAt(actor, 1)->_alpha);
  // The fourth root of copy 15's share 15/16 is about 0.984; for copy 1 the fourth root of 1/16
  // gives the 0.5 above.
  EXPECT_FLOAT_EQ(std::sqrt(std::sqrt(15.0f / 16)), copyAt(actor, 15)->_local.scale);
}

TEST_F(TrailTest, AGeometryLeafIsWrappedForTheTrailsLifeAndPutBackAtItsIndex) {
  Actor* actor = ghost();
  new eTransform(eString("head"), actor);
  eRef<eMaterial> solid = new eMaterial(nullptr);
  eTriMesh* wing = geotest::colouredQuad("wingLeft", actor, solid, 1, ePoint3(), ePoint4(1, 1, 1, 1));
  new eTransform(eString("tail"), actor);
  // The rootNode "wing" matches "wingLeft" by prefix. Because that node is a leaf mesh, it is
  // wrapped in #omb_dummy_root at its own index 1.
  start(actor, "  prop trail.numSteps = 3\n  prop trail.rootNode = \"wing\"\n");
  EXPECT_EQ("head #omb_dummy_root tail", names(actor));
  eGroup* wrapper = static_cast<eGroup*>(actor->childAt(1));
  EXPECT_EQ("#original #copy#1 #copy#2", names(wrapper));
  EXPECT_EQ(wing, static_cast<eGroup*>(wrapper->childAt(0))->childAt(0));
  actor->end();
  begun.clear();
  // End removes the wrapper and puts the mesh back at index 1, between head and tail.
  EXPECT_EQ("head wingLeft tail", names(actor));
  EXPECT_EQ(wing, actor->childAt(1));
}

TEST_F(TrailTest, AGroupIsFoundByPrefixAndALoneEnvironmentHoldsTheTrail) {
  {
    Actor* actor = ghost();
    eTransform* arm = new eTransform(eString("armRight"), actor);
    new eTransform(eString("hand"), arm);
    new eTransform(eString("leg"), actor);
    // A matched group is used as it is: its children move under #original, and the copy sits
    // beside it inside armRight, which becomes _transformNode.
    eOMB* trail = start(actor, "  prop trail.numSteps = 2\n  prop trail.rootNode = \"arm\"\n");
    EXPECT_EQ("armRight leg", names(actor));
    EXPECT_EQ("#original #copy#1", names(arm));
    EXPECT_EQ(arm, trail->_transformNode.get());
  }
  Actor* actor = ghost();
  // The environment is the actor's only child, so the trail is built inside the environment, while
  // the transform node is the actor above it.
  eEnvironment* lit = new eEnvironment;
  lit->setName(eString("lit"));
  actor->attachChild(lit, -1);
  new eTransform(eString("body"), lit);
  eOMB* trail = start(actor, "  prop trail.numSteps = 2\n");
  EXPECT_EQ("lit", names(actor));
  EXPECT_EQ("#original #copy#1", names(lit));
  EXPECT_EQ(actor, trail->_transformNode.get()) << "the transform above the environment";
  // One step or less: inert.
  Actor* still = ghost();
  new eTransform(eString("body"), still);
  // With numSteps 1, begin builds no copies and registers nowhere.
  eOMB* none = start(still, "  prop trail.numSteps = 1\n");
  EXPECT_EQ("body", names(still));
  EXPECT_EQ(nullptr, none->registeredIn());
}

TEST_F(TrailDeathTest, TooManyStepsAndAMissingRootAreFatal) {
  // Each aborting start runs inside the death block after prepareToDie. More than 20 steps fails
  // the range check, and a rootNode matching no child fails the lookup.
  EXPECT_DEATH(
      {
        prepareToDie();
        start(ghost(), "  prop trail.numSteps = 21\n");
      },
      escaped("_numSteps out of range [1..20]"));
  EXPECT_DEATH(
      {
        prepareToDie();
        start(ghost(), "  prop trail.rootNode = \"wing\"\n");
      },
      escaped("wing not found."));
}

// An orange quad in clip space under an environment, unlit: the vertex
// colour is the emission and the node alpha the only alpha.
TEST_F(TrailTest, ACopyOverBlackShowsTheSubjectsColourAtItsAlpha) {
  glwin::begin();
  // Every GL attribute is pushed here and popped after the read-back, so the draw's state changes
  // do not leak into later tests.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  setDefaultGLState();
  const GLfloat black[] = {0, 0, 0, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  eRef<eDrawContext> context = new eDrawContext;

  eEnvironment* room = new eEnvironment;
  // NF_NO_VFC is set on each node on the way down to the quad. That includes the #original group
  // and the copy, which exist only after start.
  room->_flags |= NF_NO_VFC;
  scene->attachChild(room, -1);
  Actor* actor = new Actor(eString("ghost"), room);
  eRef<eMaterial> solid = new eMaterial(nullptr);
  solid->_state = new eMaterialState;
  solid->_state->setLighting(false);
  solid->setMapCount(1);
  eTriMesh* quad = geotest::colouredQuad("quad", actor, solid, 0.25f, ePoint3(), ePoint4(1, 0.5f, 0, 1));
  quad->_flags |= NF_NO_VFC;
  actor->_flags |= NF_NO_VFC;
  eOMB* trail = start(actor, "  prop trail.numSteps = 2\n");
  // With numSteps 2, the single copy gets alpha 0.6 / 2 = 0.3.
  trail->_masterAlpha.set(0.6f);
  for (eNode* n : {actor->childAt(0), actor->childAt(1)}) n->_flags |= NF_NO_VFC;
  // The copy records clip x -0.5 while the subject moves to 0.5. The read-back below samples
  // columns 16 and 32... rather, columns 16 and 48 on row 32.
  tickAt(actor, -0.5f);
  tickAt(actor, 0.5f);
  scene->draw(*context, nullptr);
  const uint32_t subject = glwin::pixel(48, 32);
  const uint32_t copy = glwin::pixel(16, 32);
  // Clears the context's material before the attributes are popped.
  context->setMaterial(nullptr, 0);
  glPopAttrib();

  // The subject is drawn at full alpha: red 255, and green 0.5 × 255 = 127.5, read as 128 within
  // one.
  EXPECT_EQ(0xFF, int(subject >> 16)) << std::hex << subject;
  EXPECT_NEAR(128, int(subject >> 8 & 0xFF), 1) << std::hex << subject;
  // Alpha 0.3 over black: 255 x 0.3 and 127.5 x 0.3.
  EXPECT_NEAR(76, int(copy >> 16), 1) << std::hex << copy;
  EXPECT_NEAR(38, int(copy >> 8 & 0xFF), 1) << std::hex << copy;
  EXPECT_EQ(0, int(copy & 0xFF));
}

}  // namespace
