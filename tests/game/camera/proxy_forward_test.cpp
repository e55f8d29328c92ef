// A camera target proxy hands every camera-target operation to its target,
// and without one answers as a plain camera target on its own actor.
#include <gtest/gtest.h>

#include <string>

#include "game/camera/CameraTargetProxy.h"
#include "jix/Actor.h"
#include "render/Observer.h"
#include "tests/game/camera/follow_fixture.h"

namespace {

// A target that logs each operation with its arguments and answers with
// values of its own.
class LoggingTarget : public eCameraTarget {
 public:
  // Each override appends a token with its arguments to log. One string comparison then checks
  // both which calls the proxy forwards and their order.
  void reset(eObserver* camera) override { log += "reset(" + name(camera) + ") "; }
  ePoint3 getTargetPos() override {
    log += "targetPos ";
    return ePoint3(1, 2, 3);
  }
  eQuat getTargetRotation() override {
    log += "rotation ";
    return eQuat(0, 0, 0.6f, 0.8f);
  }
  eString describe() override {
    log += "describe ";
    return eString("logging");
  }
  void beginFrame() override { log += "beginFrame "; }
  void update(float dt, float fraction) override {
    log += "update(" + std::to_string(dt) + "," + std::to_string(fraction) + ") ";
  }
  void aimAtOffset(eObserver* camera, float dz) override {
    log += "aimAtOffset(" + name(camera) + "," + std::to_string(dz) + ") ";
  }
  void endFrame() override { log += "endFrame "; }
  bool isTracePointActive() override {
    log += "tracePointActive ";
    return true;
  }
  float getSphBoundRadius() override {
    log += "radius ";
    return 11;
  }
  float getSphBoundOffset() override {
    log += "offset ";
    return 13;
  }
  void orientCamera(eObserver* camera, const ePoint3& lookAt) override {
    log += "orient(" + name(camera) + "," + std::to_string(int(lookAt.z)) + ") ";
  }
  ePoint3 getLookAtPoint() override {
    log += "lookAt ";
    return ePoint3(4, 5, 6);
  }
  // Logs an observer by its name so the expected strings stay readable.
  static std::string name(eObserver* camera) { return camera->getName().c_str(); }
  // Each token ends in a space; the tests clear the log between phases.
  std::string log;
};

// A proxy whose target the test sets.
class AimedProxy : public eCameraTargetProxy {
 public:
  // Sets the protected _target directly, with no activation message.
  void aim(eCameraTarget* target) { _target = target; }
};

class ProxyForwardTest : public FollowTest {
 protected:
  // Builds an actor of the scene at p, turned about z by the unit quaternion (0, 0, 0.6, 0.8),
  // with its world transform computed. Its rotation can then be told apart from the identity.
  Actor* actorAt(const char* name, const ePoint3& p) {
    Actor* actor = new Actor(eString(name), scene);
    actor->_local.position = p;
    actor->_local.rotation = eQuat(0, 0, 0.6f, 0.8f);
    actor->computeWorld();
    return actor;
  }
};

// The proxy's own actor at x 300 and its radius 99 differ from what the target answers. Each
// answer therefore shows it came from the target.
TEST_F(ProxyForwardTest, EveryOperationGoesToTheTarget) {
  eRef<LoggingTarget> target = new LoggingTarget;
  eRef<AimedProxy> proxy = new AimedProxy;
  proxy->_owner = actorAt("proxy", ePoint3(300, 0, 0));
  proxy->sphBoundRadius = 99;
  proxy->aim(target);
  eRef<eObserver> eye = new eObserver;
  eye->setName(eString("eye"));

  proxy->reset(eye);
  proxy->beginFrame();
  proxy->update(0.5f, 0.25f);
  proxy->aimAtOffset(eye, 7);
  proxy->orientCamera(eye, ePoint3(0, 0, 42));
  proxy->endFrame();
  // The calls arrive in the order made, with the same observer and numbers.
  EXPECT_EQ(target->log,
            "reset(eye) beginFrame update(0.500000,0.250000) aimAtOffset(eye,7.000000) orient(eye,42) endFrame ");
  target->log.clear();

  EXPECT_EQ(proxy->getTargetPos(), ePoint3(1, 2, 3));
  EXPECT_EQ(proxy->getLookAtPoint(), ePoint3(4, 5, 6));
  const eQuat r = proxy->getTargetRotation();
  EXPECT_EQ(r.z, 0.6f);
  EXPECT_EQ(r.w, 0.8f);
  // The description is the target's own text behind a fixed prefix.
  EXPECT_STREQ(proxy->describe().c_str(), "CameraTargetProxy to logging");
  EXPECT_TRUE(proxy->isTracePointActive());
  EXPECT_EQ(proxy->getSphBoundRadius(), 11);
  EXPECT_EQ(proxy->getSphBoundOffset(), 13);
  EXPECT_EQ(target->log, "targetPos lookAt rotation describe tracePointActive radius offset ");
  // A lift is the proxy's own, never its target's.
  target->log.clear();
  proxy->addLift(ePoint3(0, 0, 0), ePoint3(0, 0, 50));
  EXPECT_EQ(target->log, "");
}

// Both run the same two frames, fraction 0.5 then 1. Every answer of the proxy must then equal the
// plain target's.
TEST_F(ProxyForwardTest, WithoutATargetItAnswersAsAPlainTarget) {
  // The proxy and a plain target on actors at the same place, run alike.
  eRef<eCameraTarget> plain = new eCameraTarget;
  eRef<AimedProxy> proxy = new AimedProxy;
  plain->_owner = actorAt("plain", ePoint3(120, -80, 0));
  proxy->_owner = actorAt("proxy", ePoint3(120, -80, 0));
  for (eCameraTarget* t : {plain.get(), static_cast<eCameraTarget*>(proxy.get())}) {
    t->eCameraTarget::restart();  // a proxy's own restart only forgets its target
    t->targetPos = ePoint3(120, -80, 10);
    t->sphBoundRadius = 30;
    t->sphBoundOffset = 40;
    // With a look-at height of 90 the expected look-at point is the target position raised by 90:
    // z 10 becomes z 100.
    t->_lookAtH = 90;
  }
  eRef<eObserver> plainEye = new eObserver(ePoint3(0, 400, 300));
  eRef<eObserver> proxyEye = new eObserver(ePoint3(0, 400, 300));
  plain->reset(plainEye);
  proxy->reset(proxyEye);
  for (float fraction : {0.5f, 1.0f}) {
    plain->beginFrame();
    proxy->beginFrame();
    plain->update(1, fraction);
    proxy->update(1, fraction);
    plain->aimAtOffset(plainEye, 15);
    proxy->aimAtOffset(proxyEye, 15);
    plain->endFrame();
    proxy->endFrame();
  }
  EXPECT_EQ(proxy->tracePoint, plain->tracePoint);
  EXPECT_EQ(proxy->getTargetPos(), ePoint3(120, -80, 10));
  EXPECT_EQ(proxy->getLookAtPoint(), ePoint3(120, -80, 100));
  const eQuat pr = proxy->getTargetRotation(), r = plain->getTargetRotation();
  EXPECT_EQ(pr.z, r.z);
  EXPECT_EQ(pr.w, r.w);
  // A z of 0.6 is the rotation actorAt gave both actors.
  EXPECT_EQ(pr.z, 0.6f);
  EXPECT_EQ(proxy->isTracePointActive(), plain->isTracePointActive());
  EXPECT_EQ(proxy->getSphBoundRadius(), 30);
  EXPECT_EQ(proxy->getSphBoundOffset(), 40);
  // Without a target the text after the prefix is empty.
  EXPECT_STREQ(proxy->describe().c_str(), "CameraTargetProxy to ");
  // Both eyes started at (0, 400, 300), so equal rotations mean aimAtOffset turned them alike.
  const eQuat pe = proxyEye->getLocal().rotation, e = plainEye->getLocal().rotation;
  EXPECT_EQ(pe.x, e.x);
  EXPECT_EQ(pe.y, e.y);
  EXPECT_EQ(pe.z, e.z);
  EXPECT_EQ(pe.w, e.w);
  EXPECT_NE(e.w, 1) << "the camera was turned toward the target";
}

}  // namespace
