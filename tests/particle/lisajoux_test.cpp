// Lissajous flights: the pool under its scene group, "attachTo" taking the
// groups in turn, the curve, the eased slide onto the hero or above the
// node, the finish and the hiding, and the cases that do nothing.
#include "particle/Lisajoux.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/GameServices.h"
#include "core/lang/Cloner.h"
#include "core/lang/TypedMsg.h"
#include "jix/Actor.h"
#include "particle/ParticleEmiter.h"
#include "particle/ParticleSet.h"
#include "scene/Cache.h"
#include "scene/proxies.h"
#include "tests/particle/emit_fixture.h"
#include "tests/support/death_output.h"

namespace {

// The hero is a transform at (1000, 0, 0) that the getHero hook returns. "spark.ar" is cached as
// an emitter with one looping set. The actor "fairy" stands at (5, 6, 7), and the two anchors at
// (100, 0, 0) and (0, 200, 0). The gadget is named "curves", with scale 2.
class LisajouxTest : public EmitTest {
 protected:
  void SetUp() override {
    EmitTest::SetUp();
    // The hook is saved so TearDown can restore it.
    savedGetHero = theGameFlowHooks.getHero;
    scene = new eScene;
    eScene::setCurrent(scene);
    lisajouxHero = new eTransform(eString("hero"), scene);
    lisajouxHero->_local.position = ePoint3(1000, 0, 0);
    // A lambda with no captures converts to the hook's function pointer, and it can reach the hero
    // only because lisajouxHero is static.
    theGameFlowHooks.getHero = [] { return static_cast<eNode*>(lisajouxHero); };
    // The particle file: an emitter with one looping set.
    eRef<ePointEmiter> spark = new ePointEmiter;
    addSet(spark, 8, 16, 100, true);
    Cache::add(eString("spark.ar"), spark, loadSceneArchive);
    actor = new Actor(eString("fairy"), scene);
    actor->_scriptName = eString("fairy.def");
    actor->_local.position = ePoint3(5, 6, 7);
    anchorA = new eTransform(eString("a"), scene);
    anchorA->_local.position = ePoint3(100, 0, 0);
    anchorB = new eTransform(eString("b"), scene);
    anchorB->_local.position = ePoint3(0, 200, 0);
    scene->update(1, 0);
    curves->setName(eString("curves"));
    curves->_particleName = eString("spark.ar");
    curves->_scale = 2;
  }
  void TearDown() override {
    // end is called only while the gadget still has an owner, since a test may already have ended
    // it.
    if (curves->_owner) curves->end(actor, nullptr);
    lisajouxHero = nullptr;
    theGameFlowHooks.getHero = savedGetHero;
    scene = nullptr;
    EmitTest::TearDown();
  }
  int32_t attachTo(eTransform* node) {
    eRef<eRefMsg> message = new eRefMsg(eString("attachTo"), node);
    return curves->handleMessage(message);
  }
  // Node j of flight i. By default each flight has two nodes, j 0 and 1.
  eTransform* node(int32_t instance, int32_t j) {
    return eKindCast<eTransform>(curves->_instances[instance]->_nodes[j].get());
  }
  static eParticleEmiter* emitterIn(eTransform* node) { return eKindCast<eParticleEmiter>(node->childAt(0)); }
  // The place of node j of the instance after its flight's curve time, f
  // eased to e, around the anchor.
  ePoint3 expected(int32_t instance, int32_t j, const ePoint3& anchor, const ePoint3& target, float e) {
    const eLisajouxInstace& flight = *curves->_instances[instance];
    const ePoint3 c = eLisajoux::curvePoint(flight._time, j, flight._phase);
    const ePoint3 onCurve = anchor + ePoint3(48 * c.x, 48 * c.y, 48 * c.z + 32);
    return onCurve * (1 - e) + target * e;
  }
  static void expectNear(const ePoint3& want, const ePoint3& got) {
    EXPECT_NEAR(want.x, got.x, 1e-3f);
    EXPECT_NEAR(want.y, got.y, 1e-3f);
    EXPECT_NEAR(want.z, got.z, 1e-3f);
  }

  // This is static so the function-pointer hook set in SetUp can read it.
  static inline eTransform* lisajouxHero = nullptr;
  eNode* (*savedGetHero)() = nullptr;
  eRef<eScene> scene;
  Actor* actor = nullptr;
  eTransform* anchorA = nullptr;
  eTransform* anchorB = nullptr;
  eRef<eLisajoux> curves = new eLisajoux;
};
using LisajouxDeathTest = LisajouxTest;

// These pin the curve. At time 0, node 0 is at (0, 1, 0). Node 1 is half a turn later in x and sin
// 15° = 0.258819 in z. At time 10 the result matches the products of sines and cosines written in
// the checks.
TEST(LisajouxCurveTest, CurvePointsAtTheStartOfTheCurve) {
  const ePoint3 first = eLisajoux::curvePoint(0, 0, 0);
  EXPECT_NEAR(0, first.x, 1e-6f);
  EXPECT_NEAR(1, first.y, 1e-6f);
  EXPECT_NEAR(0, first.z, 1e-6f);
  const ePoint3 second = eLisajoux::curvePoint(0, 1, 0);
  EXPECT_NEAR(0, second.x, 1e-6f) << "half a turn later in x";
  EXPECT_NEAR(1, second.y, 1e-6f) << "cos(-pi) cos(pi)";
  EXPECT_NEAR(0.258819f, second.z, 1e-6f) << "15 degrees in z";
  const ePoint3 later = eLisajoux::curvePoint(10, 0, 0);
  EXPECT_NEAR(std::sin(1.0466667) * std::cos(0.33052634), later.x, 1e-6f);
  EXPECT_NEAR(std::cos(0.3925) * std::cos(0.44857144), later.y, 1e-6f);
  EXPECT_NEAR(std::sin(0.157), later.z, 1e-6f);
}

// begin names the group "lisajoux: " followed by the script name, " / " and the gadget name. It
// builds 3 flights of 2 nodes, so 6 children in the order 2i + j, each at the actor's position
// with scale 2 and its own copy of the effect. It also registers a post-update callback. A second
// begin builds nothing, and clone returns the gadget itself.
TEST_F(LisajouxTest, BeginBuildsThePoolIdleUnderItsSceneGroup) {
  curves->begin(actor, nullptr);
  eGroup* group = eKindCast<eGroup>(scene->findChild(eString("lisajoux: fairy.def / curves")));
  ASSERT_TRUE(group);
  EXPECT_EQ(group, curves->_group.get());
  ASSERT_EQ(3, curves->_instances.count);
  EXPECT_EQ(6, group->childCount());
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(0, curves->_instances[i]->_active);
    for (int32_t j = 0; j < 2; ++j) {
      eTransform* n = node(i, j);
      EXPECT_STREQ("Lisajous", n->getName().c_str());
      EXPECT_EQ(group->childAt(2 * i + j), n);
      EXPECT_EQ(ePoint3(5, 6, 7), n->_local.position);
      EXPECT_EQ(2, n->_local.scale);
      ASSERT_TRUE(emitterIn(n)) << "each node its own copy of the file";
    }
  }
  EXPECT_NE(emitterIn(node(0, 0)), emitterIn(node(0, 1)));
  EXPECT_EQ(curves.get(), scene->_postUpdateCallbacks[0]);
  curves->begin(actor, nullptr);
  EXPECT_EQ(6, group->childCount()) << "a second begin builds nothing";
  eCloner cloner(1);
  EXPECT_EQ(curves.get(), curves->clone(cloner)) << "copies share the gadget";

  // A group of that name already in the scene is used.
  curves->end(actor, nullptr);
  EXPECT_EQ(0, scene->_postUpdateCallbacks.count);
  EXPECT_EQ(6, group->childCount()) << "the nodes stay";
  curves->_numCurves = 1;
  curves->begin(actor, nullptr);
  EXPECT_EQ(group, curves->_group.get());
  EXPECT_EQ(8, group->childCount());
}

// attachTo answers below 1, so the message goes on to other handlers. It takes flights in turn: 0,
// 1, 2, then back to 0. The flight's nodes are enabled at the anchor, its emitters are unpaused,
// and its phase is drawn in [0, 360).
TEST_F(LisajouxTest, AttachToTakesTheGroupsInTurnAndWraps) {
  curves->begin(actor, nullptr);
  curves->restart();
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(node(i, 0)->_flags & (NF_ENABLED | NF_INIT_ENABLED));
  const int32_t answer = attachTo(anchorA);
  EXPECT_LT(answer, 1) << "passed on to the others";
  EXPECT_EQ(1, curves->_instances[0]->_active);
  EXPECT_EQ(anchorA, curves->_instances[0]->_attachNode.get());
  for (int32_t j = 0; j < 2; ++j) {
    EXPECT_TRUE(node(0, j)->_flags & NF_ENABLED);
    EXPECT_EQ(ePoint3(100, 0, 0), node(0, j)->_local.position);
    EXPECT_FALSE(emitterIn(node(0, j))->isPaused()) << "playing";
  }
  const float phase = curves->_instances[0]->_phase;
  EXPECT_GE(phase, 0);
  EXPECT_LT(phase, 360);
  attachTo(anchorB);
  attachTo(anchorA);
  EXPECT_EQ(anchorB, curves->_instances[1]->_attachNode.get());
  EXPECT_EQ(anchorA, curves->_instances[2]->_attachNode.get());
  EXPECT_EQ(0, curves->_nextInstance);

  // The first group, still flying, starts again at the new node.
  scene->update(1, 1);
  EXPECT_EQ(4, curves->_instances[0]->_time);
  attachTo(anchorB);
  EXPECT_EQ(anchorB, curves->_instances[0]->_attachNode.get());
  EXPECT_EQ(0, curves->_instances[0]->_time);
  EXPECT_EQ(ePoint3(0, 200, 0), node(0, 1)->_local.position);
  EXPECT_EQ(1, curves->_nextInstance);

  // Restart: all idle and hidden, the turn back at the first group.
  curves->restart();
  EXPECT_EQ(0, curves->_nextInstance);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(0, curves->_instances[i]->_active);
    EXPECT_FALSE(node(i, 1)->_flags & NF_ENABLED);
  }
}

// The curve time runs to 50, so 5 ticks × 4 = 20 gives f = 0.4. LINEAR keeps 0.4, SQUARE gives
// 0.16, SINF gives sin(0.4 × π/2) ≈ 0.587785, and the unknown base 7 behaves like LINEAR.
TEST_F(LisajouxTest, TheTimeBaseEasesTheSlideOntoTheHero) {
  const ePoint3 target(1000, 0, 30);
  // Five ticks of time scale 4: f = 20 / 50.
  const struct {
    int32_t base;
    float eased;
  } cases[] = {{eLisajoux::TIME_LINEAR, 0.4f}, {eLisajoux::TIME_SQUARE, 0.16f}, {eLisajoux::TIME_SINF, 0.587785f},
               {7, 0.4f}};
  curves->begin(actor, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    curves->_timeBase = c.base;
    curves->restart();
    attachTo(anchorA);
    for (int32_t t = 1; t <= 5; ++t) scene->update(1, float(t));
    EXPECT_EQ(20, curves->_instances[0]->_time);
    for (int32_t j = 0; j < 2; ++j) expectNear(expected(0, j, ePoint3(100, 0, 0), target, c.eased), node(0, j)->_local.position);
  }

  // "goUp": onto the point that high above the node instead.
  curves->_goUp = 50;
  curves->_timeBase = eLisajoux::TIME_LINEAR;
  curves->restart();
  attachTo(anchorB);
  for (int32_t t = 1; t <= 5; ++t) scene->update(1, float(t));
  expectNear(expected(0, 0, ePoint3(0, 200, 0), ePoint3(0, 200, 50), 0.4f), node(0, 0)->_local.position);
}

// At tick 12, f = 48/50 = 0.96, so the flight is not finished yet. At tick 13, f = 52/50 = 1.04,
// so the flight finishes, its set is stopped and the nodes sit on the target. Moving the hero
// afterwards does not move nodes that have landed.
TEST_F(LisajouxTest, ArrivalFinishesTheEmittersAndTheNodesHideAfterFourTimesTheFlight) {
  curves->begin(actor, nullptr);
  curves->restart();
  attachTo(anchorA);
  eParticleSet* set = eKindCast<eParticleSet>(emitterIn(node(0, 1))->childAt(0));
  for (int32_t t = 1; t <= 12; ++t) scene->update(1, float(t));
  EXPECT_FALSE(curves->_instances[0]->_finished) << "f 0.96";
  EXPECT_EQ(0, set->_stopped);
  scene->update(1, 13);
  EXPECT_TRUE(curves->_instances[0]->_finished) << "f 1.04";
  EXPECT_EQ(1, set->_stopped);
  expectNear(ePoint3(1000, 0, 30), node(0, 0)->_local.position);
  expectNear(ePoint3(1000, 0, 30), node(0, 1)->_local.position);
  lisajouxHero->_local.position = ePoint3(0, 0, 0);
  scene->update(1, 14);
  expectNear(ePoint3(1000, 0, 30), node(0, 1)->_local.position);  // landed nodes stay
  // Time 200 is f 4 (50 ticks): still shown; the tick after, hidden.
  for (int32_t t = 15; t <= 50; ++t) scene->update(1, float(t));
  EXPECT_EQ(200, curves->_instances[0]->_time);
  EXPECT_TRUE(node(0, 0)->_flags & NF_ENABLED);
  scene->update(1, 51);
  EXPECT_EQ(0, curves->_instances[0]->_active);
  EXPECT_FALSE(node(0, 0)->_flags & NF_ENABLED);
  EXPECT_FALSE(node(0, 1)->_flags & NF_ENABLED);
}

// Before begin, and with 0 curves, attachTo answers below 1 and leaves the turn at 0.
TEST_F(LisajouxTest, NothingHappensWithoutGroupsWithoutAHeroOrAfterTheNodeIsGone) {
  // No groups: ignored, before begin and with no curves.
  EXPECT_LT(attachTo(anchorA), 1);
  curves->_numCurves = 0;
  curves->begin(actor, nullptr);
  EXPECT_LT(attachTo(anchorA), 1);
  EXPECT_EQ(0, curves->_nextInstance);
  curves->end(actor, nullptr);

  curves->_numCurves = 3;
  curves->begin(actor, nullptr);
  curves->restart();
  attachTo(anchorA);
  // With no hero hook, an update adds no time, so the nodes stay at the anchor.
  theGameFlowHooks.getHero = nullptr;
  scene->update(1, 1);
  EXPECT_EQ(0, curves->_instances[0]->_time) << "no hero: no time passes";
  EXPECT_EQ(ePoint3(100, 0, 0), node(0, 0)->_local.position);
  theGameFlowHooks.getHero = [] { return static_cast<eNode*>(lisajouxHero); };

  // The node it circles dies: the flight ends and its nodes hide.
  anchorA->detachFromParent();
  anchorA = nullptr;
  scene->update(1, 2);
  EXPECT_EQ(0, curves->_instances[0]->_active);
  EXPECT_FALSE(node(0, 0)->_flags & NF_ENABLED);
}

// 17 curves × 16 nodes = 272 copies, which is more than 256, so begin is fatal.
TEST_F(LisajouxDeathTest, MoreThan256CopiesIsTheGadgetsError) {
  curves->_numCurves = 17;
  curves->_numCurveXforms = 16;  // 272
  EXPECT_DEATH(
      {
        prepareToDie();
        curves->begin(actor, nullptr);
      },
      "numCurves 17 x numCurveXforms 16 is more than 256 particle copies\\.");
}

}  // namespace
