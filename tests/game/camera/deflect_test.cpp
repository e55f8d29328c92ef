#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/lang/Ref.h"
#include "core/math/Helpers.h"
#include "game/camera/CameraDeflector.h"
#include "game/camera/GameCamera.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "scene/TriMesh.h"
#include "tests/game/camera/gamecam_fixture.h"

namespace {

// An actor at (1000, 0, 0) with a deflector and, unless told otherwise,
// both invisible faces, under the master camera of the game-camera tests.
class DeflectTest : public GameCamTest {
 protected:
  void TearDown() override {
    if (owner) owner->end();
    GameCamTest::TearDown();
  }
  eCameraDeflector* makeDeflector(const std::string& properties = "", bool faces = true) {
    owner = new Actor(eString("rock"), scene.get());
    owner->_local.position = owner->_world.position = kOwner;
    if (faces) {
      woodFace = new eTriMesh;
      woodFace->setName(eString(eCameraDeflector::kWoodFace));
      woodFace->_noCollide = 0;
      owner->attachChild(woodFace, -1);
      face = new eTriMesh;
      face->setName(eString(eCameraDeflector::kFace));
      face->_noCollide = 0;
      owner->attachChild(face, -1);
    }
    const std::string script =
        "?actor Rock {\n  gadget eCameraDeflector deflector\n  " + properties + "\n  default state Idle { }\n}\n";
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    owner->bindScript(eKindCast<Namespace>(compiled.get()));
    owner->begin();
    return static_cast<eCameraDeflector*>(owner->findGadget(&eCameraDeflector::typeInfo));
  }
  bool facesThrough() const { return (woodFace->_noCollide & 8) && (face->_noCollide & 8); }
  bool facesBlocking() const { return !(woodFace->_noCollide & 8) && !(face->_noCollide & 8); }

  static inline const ePoint3 kOwner{1000, 0, 0};
  Actor* owner = nullptr;
  eTriMesh* woodFace = nullptr;
  eTriMesh* face = nullptr;
};

TEST_F(DeflectTest, BeginJoinsTheMasterCameraAndDeathLeavesIt) {
  eCameraDeflector* d = makeDeflector();
  ASSERT_EQ(1, camera->getDeflectors().count);
  EXPECT_EQ(d, camera->getDeflectors()[0]);
  EXPECT_EQ(woodFace, d->_woodFace);
  EXPECT_EQ(face, d->_face);
  EXPECT_EQ(470, d->r1);
  EXPECT_EQ(180, d->h1);
  EXPECT_EQ(-30, d->h12);
  EXPECT_EQ(750, d->r2);
  EXPECT_EQ(500, d->h2);
  EXPECT_EQ(eCameraDeflector::kIdle, d->_descentTime);
  d->begin(owner, nullptr);
  EXPECT_EQ(1, camera->getDeflectors().count) << "listed once";

  // A face that goes is forgotten.
  woodFace->detachFromParent();
  EXPECT_EQ(nullptr, d->_woodFace.get());
  d->advance(1, 100);
  EXPECT_TRUE(face->_noCollide & 8);

  owner->end();
  owner->detachFromParent();
  owner = nullptr;
  EXPECT_EQ(0, camera->getDeflectors().count) << "no dangling deflector";
}

TEST_F(DeflectTest, AnEyeEntering100TooHighComesDownOver25Units) {
  eCameraDeflector* d = makeDeflector("prop deflector.r1 = 400 prop deflector.r2 = 700");
  EXPECT_EQ(400, d->r1);
  EXPECT_EQ(700, d->r2);
  // The look point within r2, the eye beyond it on the far side: the eye
  // may be h1 + h12 = 150 above the owner, less the camera's radius.
  const ePoint3 look = kOwner + ePoint3(-650, 0, 0);
  const float allowed = 150 - 29;
  const struct {
    float dt, bonus;
  } steps[] = {{0, 100}, {12.5f, 50}, {6.25f, 100 * (1 - easeInOut(0.75f, 0.5f, 0.5f))}, {6.25f, 0}, {10, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.dt);
    ePoint3 eye = look + ePoint3(-300, 0, allowed + 100);
    d->applyZone(eye, look, s.dt);
    EXPECT_NEAR(s.bonus, d->descentHeight(), 1e-3f);
    EXPECT_NEAR(allowed + s.bonus, eye.z, 1e-3f);
    EXPECT_EQ(look.x - 300, eye.x) << "the far side keeps its place";
    EXPECT_EQ(25, d->_descentDuration);
    EXPECT_TRUE(facesThrough());
  }

  d->restart();
  EXPECT_EQ(eCameraDeflector::kIdle, d->_descentTime);
  EXPECT_EQ(0, d->descentHeight());
  EXPECT_TRUE(facesBlocking());
}

TEST_F(DeflectTest, TheDescentLastsFifteenPlusATenthOfTheOvershootUpTo45) {
  eCameraDeflector* d = makeDeflector();
  const struct {
    float overshoot, duration;
  } cases[] = {{0, 15}, {100, 25}, {299, 44.9f}, {300, 45}, {1000, 45}, {-50, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overshoot);
    d->stop(true);
    d->advance(2, c.overshoot);
    EXPECT_FLOAT_EQ(c.duration, d->_descentDuration);
    EXPECT_EQ(2, d->_descentTime);
    // A running descent keeps its amplitude.
    d->advance(2, c.overshoot + 500);
    EXPECT_EQ(c.overshoot, d->_descentAmplitude);
    EXPECT_EQ(4, d->_descentTime);
  }
  EXPECT_EQ(0, d->descentHeight()) << "an eye below the limit gets no bonus";
}

TEST_F(DeflectTest, TheZoneTurnsAnEyeOnTheOwnersSideAwayAThirdOfTheRadiusAtATime) {
  eCameraDeflector* d = makeDeflector();
  const ePoint3 look = kOwner + ePoint3(-400, 0, 0);
  ePoint3 eye = look + ePoint3(300, 50, 100);
  // Toward the owner's perpendicular on the eye's side, as far out as the eye was.
  const ePoint3 target = look + ePoint3(0, std::sqrt(300.f * 300 + 50 * 50), 100);
  const ePoint3 start = eye;
  d->applyZone(eye, look, 1);
  const ePoint3 step = (target - start).normalized() * (29.f / 3);
  EXPECT_NEAR(start.x + step.x, eye.x, 1e-3f);
  EXPECT_NEAR(start.y + step.y, eye.y, 1e-3f);
  EXPECT_NEAR(100, eye.z, 1e-3f) << "within r1 the eye may be 151 high";

  // A look point beyond r2 + 29 leaves the eye and stops the descent,
  // giving the faces back when eye or look point is below the zone's floor.
  d->advance(1, 100);
  ePoint3 far = kOwner + ePoint3(-800, 0, 0), low = far + ePoint3(-100, 0, 400);
  const ePoint3 before = low;
  d->applyZone(low, far, 1);
  EXPECT_EQ(before, low);
  EXPECT_EQ(eCameraDeflector::kIdle, d->_descentTime);
  EXPECT_TRUE(facesBlocking());

  d->advance(1, 100);
  far.z = 300;
  ePoint3 high = far + ePoint3(-100, 0, 300);
  d->applyZone(high, far, 1);
  EXPECT_EQ(eCameraDeflector::kIdle, d->_descentTime);
  EXPECT_TRUE(facesThrough()) << "the faces stay off while the eye is above the zone's floor";
}

TEST_F(DeflectTest, EqualRadiiStepTheAllowedHeightAtR1) {
  eCameraDeflector* d = makeDeflector("prop deflector.r1 = 500 prop deflector.r2 = 500", false);
  const struct {
    float distance, allowed;
  } cases[] = {{499, 180}, {500, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    // A descent of no height, so that the limit shows alone.
    d->stop(false);
    d->advance(1, 0);
    // Eye and look point on the far side, looking at the owner.
    const ePoint3 look = kOwner + ePoint3(-c.distance + 100, 0, 0);
    ePoint3 eye = kOwner + ePoint3(-c.distance, 0, 1000);
    d->applyZone(eye, look, 1);
    ASSERT_TRUE(std::isfinite(eye.z));
    EXPECT_FLOAT_EQ(c.allowed - 29, eye.z);
  }
}

}  // namespace
