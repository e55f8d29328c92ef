/*
 * Tests gadgets standing between the game camera and its follow target. An activated
 * eDoubleCameraTarget becomes the follow target, keeps the previous one and blends look-at points
 * from it to its own actor by its ratio. Passivating hands the follow target back. Second targets
 * register with the camera at each restart and compute a point beside their actor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/camera/CameraTargetProxy.h"
#include "game/camera/GameCamera.h"
#include "game/camera/SecondCameraTarget.h"
#include "jix/Actor.h"
#include "tests/game/camera/follow_fixture.h"

namespace {

class ProxyTest : public FollowTest {
 protected:
  // A gadget of class T on a bare actor of the scene at p.
  template <class T>
  eRef<T> onActorAt(const ePoint3& p) {
    Actor* actor = new Actor(eString("other"), scene);
    actor->_local.position = p;
    actor->computeWorld();
    eRef<T> gadget = new T;
    gadget->_owner = actor;
    return gadget;
  }
};

// EXPECT_FLOAT_EQ compares each coordinate within four units in the last place.
void expectProxyPoint(const ePoint3& expected, const ePoint3& actual) {
  EXPECT_FLOAT_EQ(expected.x, actual.x);
  EXPECT_FLOAT_EQ(expected.y, actual.y);
  EXPECT_FLOAT_EQ(expected.z, actual.z);
}

TEST_F(ProxyTest, ADoubleTargetBlendsFromTheHerosTargetToItsOwnActor) {
  makeFollowHero();
  makeCurrent();
  eRef<eDoubleCameraTarget> dbl = onActorAt<eDoubleCameraTarget>(ePoint3(300, -40, 40));
  dbl->restart();
  EXPECT_EQ(1, tell(dbl, "activate"));
  EXPECT_EQ(dbl.get(), camera->getFollowTarget());
  EXPECT_EQ(follow, dbl->target());
  EXPECT_EQ(-1, tell(dbl, "activate")) << "an active target does not take it";

  expectProxyPoint(follow->getLookAtPoint(), dbl->getLookAtPoint());
  expectProxyPoint(follow->getTargetPos(), dbl->getTargetPos());
  follow->_lookAtH = 90;
  // Ratio 1 gives the actor's point (300, -40, 40) raised to z 130. Ratio 0.25 gives (75, -10,
  // 100), which is 0.25 × (300, -40, 130) plus 0.75 × (0, 0, 90).
  dbl->ratio.set(1);
  expectProxyPoint(ePoint3(300, -40, 130), dbl->getLookAtPoint());
  dbl->ratio.set(0.25f);
  expectProxyPoint(ePoint3(75, -10, 100), dbl->getLookAtPoint());
  EXPECT_EQ(0, dbl->describe().find(eString("CameraTargetProxy to ")));

  // Passivating hands the follow target back to the target the proxy stored.
  EXPECT_EQ(1, tell(dbl, "passivate"));
  EXPECT_EQ(follow, camera->getFollowTarget());
  EXPECT_FALSE(dbl->_active);
}

// Upper takes lower as its target. Passivating lower, no longer the follow target, leaves upper in
// place; passivating upper then restores lower.
TEST_F(ProxyTest, PassivatingUnderAnotherDoubleTargetLeavesTheFollowTarget) {
  makeFollowHero();
  makeCurrent();
  eRef<eDoubleCameraTarget> lower = onActorAt<eDoubleCameraTarget>(ePoint3(100, 0, 0));
  eRef<eDoubleCameraTarget> upper = onActorAt<eDoubleCameraTarget>(ePoint3(200, 0, 0));
  tell(lower, "activate");
  tell(upper, "activate");
  EXPECT_EQ(lower.get(), upper->target());
  tell(lower, "passivate");
  EXPECT_EQ(upper.get(), camera->getFollowTarget());
  tell(upper, "passivate");
  EXPECT_EQ(lower.get(), camera->getFollowTarget());
}

// The follow target at (5, 6, 7) gives a look-at point at z 127. Once the reference is dropped,
// the target reads null and the proxy uses its own (1, 2, 3) with the same rise of 120.
TEST_F(ProxyTest, ATargetThatDiesLeavesTheProxyAPlainTarget) {
  makeFollowHero();
  eRef<eCameraTarget> hidden = onActorAt<eCameraTarget>(ePoint3(0, 0, 500));
  hidden->targetPos = ePoint3(5, 6, 7);
  camera->setFollowTarget(hidden);
  eRef<eDoubleCameraTarget> dbl = onActorAt<eDoubleCameraTarget>(ePoint3(100, 0, 0));
  dbl->targetPos = ePoint3(1, 2, 3);
  tell(dbl, "activate");
  EXPECT_EQ(hidden.get(), dbl->target());
  expectProxyPoint(ePoint3(5, 6, 127), dbl->getLookAtPoint());
  hidden = nullptr;
  EXPECT_EQ(nullptr, dbl->target());
  expectProxyPoint(ePoint3(1, 2, 123), dbl->getLookAtPoint());
  expectProxyPoint(ePoint3(1, 2, 3), dbl->getTargetPos());
}

// Activation needs a follow target on the game camera; without one it aborts with this message.
TEST_F(ProxyTest, ActivatingWithoutAFollowTargetIsFatal) {
  makeFollowHero();
  eRef<eDoubleCameraTarget> dbl = onActorAt<eDoubleCameraTarget>(ePoint3(100, 0, 0));
  EXPECT_DEATH(tell(dbl, "activate"), "something went wrong: gameCamera->getCameraTarget\\(\\) is null\\.");
}

// Each restart adds one entry, and dropping the gadget removes both.
TEST_F(ProxyTest, SecondTargetsRegisterAtEveryRestartAndLeaveWhenTheyDie) {
  makeFollowHero();
  eRef<eSecondCameraTarget> second = onActorAt<eSecondCameraTarget>(ePoint3(400, 0, 0));
  const int32_t before = camera->getSecondTargets().count;
  second->restart();
  second->restart();
  ASSERT_EQ(before + 2, camera->getSecondTargets().count);
  EXPECT_EQ(second.get(), camera->getSecondTargets()[before]);
  EXPECT_FLOAT_EQ(0.01f, second->yawStep.value());
  EXPECT_EQ(256, second->deadZone);
  EXPECT_EQ(1024, second->maxRange);
  // Activation answers only when it changes something.
  EXPECT_EQ(-1, tell(second, "passivate"));
  EXPECT_EQ(1, tell(second, "activate"));
  EXPECT_EQ(-1, tell(second, "activate"));
  EXPECT_TRUE(second->_active);
  EXPECT_EQ(1, tell(second, "passivate"));
  EXPECT_FALSE(second->_active);
  expectProxyPoint(ePoint3(400, 0, 0), second->getSecondTargetPos(ePoint3(0, 0, 0)));
  second = nullptr;
  EXPECT_EQ(before, camera->getSecondTargets().count);
}

// The actor lies 100 from the origin eye. eGT2ndTarget turns that point a quarter turn to (0,
// -100, 0). eOctopussy2ndTarget turns it by asin(radius / 100): radius 60 gives (80, -60, 0),
// while radius 100 or 1024 gives the quarter turn.
TEST_F(ProxyTest, SecondTargetPointsBesideTheActor) {
  makeFollowHero();
  eRef<eGT2ndTarget> gt = onActorAt<eGT2ndTarget>(ePoint3(100, 0, 0));
  const ePoint3 p = gt->getSecondTargetPos(ePoint3(0, 0, 0));
  EXPECT_NEAR(0, p.x, 1e-4f);
  EXPECT_NEAR(-100, p.y, 1e-4f);
  EXPECT_EQ(0, p.z);

  eRef<eOctopussy2ndTarget> octo = onActorAt<eOctopussy2ndTarget>(ePoint3(100, 0, 0));
  struct Case {
    float radius;
    ePoint3 expected;
  };
  // asin(0.6): the tangent point; above the distance the turn stops at a quarter.
  const Case cases[] = {{60, ePoint3(80, -60, 0)}, {1024, ePoint3(0, -100, 0)}, {100, ePoint3(0, -100, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    octo->radius = c.radius;
    const ePoint3 q = octo->getSecondTargetPos(ePoint3(0, 0, 0));
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    EXPECT_NEAR(c.expected.x, q.x, 1e-3f);
    EXPECT_NEAR(c.expected.y, q.y, 1e-3f);
  }
  // Within 1 unit: the actor itself.
  expectProxyPoint(ePoint3(100, 0, 0), octo->getSecondTargetPos(ePoint3(100.5f, 0, 0)));
}

}  // namespace
