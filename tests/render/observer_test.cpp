/*
 * Tests eObserver's camera model. It covers the defaults, the pitch and yaw angles and the
 * forward, up and right axes and local rotation derived from them, turning, aiming by direction,
 * the cached billboard rotation, the camera controller, cloning, and apply(). apply() sets the GL
 * projection, puts the view matrix on the draw context's stack and builds the frustum and
 * guard-band planes. Changing the angles clears the billboard and facing validity flags, so those
 * cached results are rebuilt on the next request. The apply tests run in a GL window with the
 * projection reset first, read the projection back from GL and classify spheres through the draw
 * context. With debug key 'I' set, the eye moves behind and above the observer.
 */
#include "render/Observer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "anim/Animate.h"
#include "core/lang/Cloner.h"
#include "core/math/AxisAngle.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "tests/support/gl/GlWindow.h"

namespace {

void expectNearPoint(const ePoint3& expected, const ePoint3& actual, const char* what, float tolerance = 1e-4f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
  EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
  EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

TEST(ObserverTest, DefaultIsAPerspectiveViewAlongYWithZUp) {
  eRef<eObserver> o = new eObserver(ePoint3(1, 2, 3), 0);
  EXPECT_FALSE(o->_ortho);
  EXPECT_FALSE(o->_orbit);
  EXPECT_EQ(75, o->_fov);
  EXPECT_EQ(32, o->_near);
  EXPECT_EQ(220000, o->_far);
  // The orthographic bounds are set on the way, in their storage order.
  EXPECT_EQ(200, o->_rightBound);
  EXPECT_EQ(-200, o->_leftBound);
  EXPECT_EQ(-200, o->_bottomBound);
  EXPECT_EQ(200, o->_topBound);
  expectNearPoint({0, 1, 0}, o->_forward, "forward");
  expectNearPoint({0, 0, 1}, o->_up, "up");
  expectNearPoint({1, 0, 0}, o->_right, "right");
  expectNearPoint({1, 2, 3}, o->getLocal().position, "position");
  EXPECT_STREQ("Observer", o->getName().c_str());
  EXPECT_TRUE(o->hasFlag(0x40000040 | NF_VISIBLE));
  EXPECT_EQ(nullptr, o->getController());
}

// The cases fit forward = (sin yaw cos pitch, cos yaw cos pitch, -sin pitch) and right = (cos yaw,
// -sin yaw, 0). Yaw 90 with pitch 30 gives forward (0.866, 0, -0.5), so a positive pitch looks
// down.
TEST(ObserverTest, AnglesGiveAxesAndTheCameraRotation) {
  struct Case {
    float pitch, yaw;
    ePoint3 forward, up, right;
  } cases[] = {
      {30, 90, {0.866025f, 0, -0.5f}, {0.5f, 0, 0.866025f}, {0, -1, 0}},
      {0, 180, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
      {-90, 0, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
      // Degrees become 16-bit angles truncated toward zero.
      {0, 0.004f, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
  };
  // The quaternions of 16-bit angles keep only whole half-angle units.
  const float tolerance = 3e-4f;
  eRef<eObserver> o = new eObserver;
  for (const Case& c : cases) {
    // Both flags are set before each change, so the check below shows that setAngles clears them.
    o->setFlag(eObserver::NF_BILLBOARD_VALID | eObserver::NF_FACING_VALID);
    o->setAngles(c.pitch, c.yaw);
    expectNearPoint(c.forward, o->_forward, "forward", tolerance);
    expectNearPoint(c.up, o->_up, "up", tolerance);
    expectNearPoint(c.right, o->_right, "right", tolerance);
    // OpenGL's camera frame: x right, y up, looking along -z.
    const eQuat& q = o->getLocal().rotation;
    expectNearPoint(o->_right, q.rotate({1, 0, 0}), "camera x");
    expectNearPoint(o->_up, q.rotate({0, 1, 0}), "camera y");
    expectNearPoint(o->_forward, q.rotate({0, 0, -1}), "camera -z");
    EXPECT_FALSE(o->getFlags() & (eObserver::NF_BILLBOARD_VALID | eObserver::NF_FACING_VALID));
  }
  // The exact 16-bit sines of a yaw that is no whole unit.
  o->setAngles(0, 100);
  // 100 degrees is first turned into a 16-bit angle and then back into radians at 65536 units per
  // turn. Forward must match the sine and cosine of that rounded angle to within 2e-6.
  const double y = binaryAngleOfDegrees(100) * 2 * M_PI / 65536;
  expectNearPoint({float(std::sin(y)), float(std::cos(y)), 0}, o->_forward, "binary yaw", 2e-6f);
}

TEST(ObserverTest, TurnClampsPitchAndWrapsYaw) {
  struct Case {
    // The cases show pitch clamped at ±90 and yaw wrapped: 350 + 20 gives 10, 10 - 30 gives -20,
    // and 0 + 720 gives 0.
    float pitch, yaw, dPitch, dYaw, newPitch, newYaw;
  } cases[] = {
      {80, 350, 20, 20, 90, 10},
      {-80, 10, -30, -30, -90, -20},
      {0, 0, 45, 720, 45, 0},
  };
  eRef<eObserver> o = new eObserver;
  for (const Case& c : cases) {
    o->setAngles(c.pitch, c.yaw);
    o->turn(c.dPitch, c.dYaw);
    EXPECT_FLOAT_EQ(c.newPitch, o->_pitch);
    EXPECT_FLOAT_EQ(c.newYaw, o->_yaw);
  }
}

TEST(ObserverTest, LookAtKeepsTheDirectionAsGiven) {
  eRef<eObserver> o = new eObserver;
  // lookAt derives pitch 0 and yaw 45 from (3, 3, 0) but stores the vector itself, with length
  // √18, as forward.
  o->lookAt({3, 3, 0});
  EXPECT_NEAR(0, o->_pitch, 1e-4f);
  EXPECT_NEAR(45, o->_yaw, 1e-4f);
  expectNearPoint({3, 3, 0}, o->_forward, "not normalised");
  o->setDirection({0, 0, -5});
  // In contrast, setDirection leaves forward as the unit vector (0, 0, -1), even though it was
  // given (0, 0, -5).
  EXPECT_NEAR(90, o->_pitch, 1e-3f);  // straight down
  expectNearPoint({0, 0, -1}, o->_forward, "down", 1e-3f);
  // A zero direction gives no angle, and no undefined conversion.
  o->setDirection({0, 0, 0});
  // Forward was (0, 0, -1) before this call; a zero direction sets it to the axis of zero angles.
  expectNearPoint({0, 1, 0}, o->_forward, "zero direction");
}

TEST(ObserverTest, BillboardTurnsWithTheRightAxis) {
  eRef<eObserver> o = new eObserver;
  // A quarter turn past the right axis' heading: a sprite's X axis ends up
  // along the observer's left, whatever the yaw and pitch.
  for (float yaw : {0.0f, 90.0f, 200.0f, -45.0f}) {
    o->setAngles(25, yaw);
    // For every yaw tried, the sprite's X axis maps to minus the right axis and its Z axis stays
    // on world up.
    expectNearPoint(-1 * o->_right, o->getBillboardRotation().rotate({1, 0, 0}), "billboard", 1e-3f);
    expectNearPoint({0, 0, 1}, o->getBillboardRotation().rotate({0, 0, 1}), "upright", 1e-3f);
  }
  // Cached until the angles change.
  const eQuat cached = o->getBillboardRotation();
  // The rotation is changed behind the observer's back, and the billboard flag still says valid,
  // so the cached value comes back unchanged.
  o->_local.rotation = eQuat::identity();
  EXPECT_EQ(cached, o->getBillboardRotation());
  // A rotation read from a damaged file holds no number: no heading.
  o->clearFlag(eObserver::NF_BILLBOARD_VALID);
  o->_local.rotation = eQuat(NAN, NAN, NAN, NAN);
  // With no usable heading, the result is a fixed quarter turn about z (16384 of the 65536 units
  // per turn).
  EXPECT_EQ(eAxisAngle({{0, 0, 1}, 16384}).toQuat(), o->getBillboardRotation());
}

// Counts its calls and can be cloned.
class CountingCtrl : public eCameraCtrl {
 public:
  // Records the observer, step and time of the latest call so the tests can check what update
  // passed in.
  void updateObserver(eObserver* observer, float step, float time) override {
    ++calls;
    last = observer;
    lastStep = step;
    lastTime = time;
  }
  // Returns a new controller rather than this one, so a clone gets a controller of its own.
  eObject* clone(eCloner&) override { return new CountingCtrl; }
  int calls = 0;
  eObserver* last = nullptr;
  float lastStep = 0, lastTime = 0;
};

TEST(ObserverTest, ControllerIsTakenOnceAndReleased) {
  eRef<eObserver> o = new eObserver;
  eRef<CountingCtrl> a = new CountingCtrl, b = new CountingCtrl;
  o->setController(a);
  // The test's eRef holds one reference and the observer takes the second.
  EXPECT_EQ(2, a->refCount());
  // Setting the same controller again adds no reference, and passing nullptr is ignored: the
  // observer still holds a with a count of 2.
  o->setController(a);
  o->setController(nullptr);
  EXPECT_EQ(a.get(), o->getController());
  EXPECT_EQ(2, a->refCount());
  o->setController(b);
  // Replacing a with b releases a back to the single reference the test holds.
  EXPECT_EQ(1, a->refCount());
  EXPECT_EQ(2, b->refCount());
  o->clearController();
  EXPECT_EQ(nullptr, o->getController());
  EXPECT_EQ(1, b->refCount());
}

TEST(ObserverTest, UpdateMovesThroughTheControllerUnlessPaused) {
  eRef<eObserver> o = new eObserver;
  eRef<CountingCtrl> ctrl = new CountingCtrl;
  o->setController(ctrl);
  eAnimate player;
  player.resume();
  o->setFlag(eObserver::NF_BILLBOARD_VALID | eObserver::NF_FACING_VALID);
  // cameraTime is set negative first, so the check below shows that update wrote it.
  cameraTime = -1;
  // With the player running, update passes its step (2) and time (60) on to the controller and
  // clears the cached billboard and facing flags.
  o->update(&player, 2, 60, nullptr, false);
  EXPECT_EQ(1, ctrl->calls);
  EXPECT_EQ(o.get(), ctrl->last);
  EXPECT_EQ(2, ctrl->lastStep);
  EXPECT_EQ(60, ctrl->lastTime);
  EXPECT_GE(cameraTime, 0);
  EXPECT_FALSE(o->getFlags() & (eObserver::NF_BILLBOARD_VALID | eObserver::NF_FACING_VALID));
  player.pause();
  // While the player is paused, update does not call the controller. updateCamera still calls it
  // directly and returns false.
  o->update(&player, 2, 62, nullptr, false);
  EXPECT_EQ(1, ctrl->calls);
  EXPECT_FALSE(o->updateCamera(1, 1));
  EXPECT_EQ(2, ctrl->calls);
}

TEST(ObserverTest, CloneCopiesViewAndController) {
  eRef<eObserver> o = new eObserver(ePoint3(5, 6, 7), 10);
  o->setAngles(10, 20);
  o->setOrtho(-1, 2, -3, 4);
  o->setNearFar(8, 9);
  o->_orbit = true;
  o->setController(new CountingCtrl);
  eCloner cloner(1);
  // The copy must get its own controller (see CountingCtrl::clone), not share the original's.
  eRef<eObserver> copy = new eObserver(*o, cloner);
  EXPECT_TRUE(copy->_ortho);
  EXPECT_TRUE(copy->_orbit);
  EXPECT_EQ(2, copy->_rightBound);
  EXPECT_EQ(-1, copy->_leftBound);
  EXPECT_EQ(-3, copy->_bottomBound);
  EXPECT_EQ(4, copy->_topBound);
  EXPECT_EQ(8, copy->_near);
  EXPECT_EQ(9, copy->_far);
  EXPECT_EQ(10, copy->_pitch);
  EXPECT_EQ(20, copy->_yaw);
  expectNearPoint(o->_forward, copy->_forward, "forward");
  expectNearPoint({5, 6, 7}, copy->getLocal().position, "position");
  ASSERT_NE(nullptr, copy->getController());
  EXPECT_NE(o->getController(), copy->getController());
}

// apply() as the frame start calls it: the projection matrix current and
// identity, the matrix stack at its identity bottom entry.
class ObserverApplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = new eDrawContext;
    observer = new eObserver;
    // The observer is made current in the context, whose classifySphere then uses the planes that
    // apply() builds.
    context->_observer = observer;
  }
  // Mirrors the frame start: the matrix stack back at its identity base, the projection current
  // and identity while apply() runs, and modelview current again afterwards.
  void apply(int width, int height) {
    glwin::begin(width, height);
    context->_stack.reset();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    observer->apply();
    glMatrixMode(GL_MODELVIEW);
  }
  void TearDown() override {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
  }
  float projection(int i) {
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    return m[i];
  }
  int32_t classify(const ePoint3& centre, float radius) { return context->classifySphere({centre, radius}); }

  eRef<eDrawContext> context;
  eRef<eObserver> observer;
};

TEST_F(ObserverApplyTest, PerspectivePlanesClassifySpheres) {
  apply(64, 64);
  // Projection element 5 is the cotangent of half the vertical field of view: 1 / tan 37.5° for
  // the default 75.
  EXPECT_NEAR(1 / std::tan(37.5 * M_PI / 180), projection(5), 1e-4);
  // The observer at the origin looks along +Y: a point at depth d on the left
  // plane lies at x = -d tan h; with a square window h is half the fov.
  const float t = std::tan(37.5f * float(M_PI) / 180);
  struct Case {
    const char* name;
    ePoint3 centre;
    float radius;
    int32_t expected;
  } cases[] = {
      {"well inside", {0, 1000, 0}, 10, VF_INSIDE},
      {"touching the near plane from outside", {0, 24, 0}, 8, GB_INSIDE},
      {"just beyond the near plane", {0, 23.99f, 0}, 8, VF_OUTSIDE},
      {"across the left plane", {-1000 * t, 1000, 0}, 50, GB_INSIDE},
      {"beyond the left guard band", {-1000 * t, 1000, 0}, 900, VF_ISECT},
      {"behind", {0, -100, 0}, 10, VF_OUTSIDE},
      {"beyond the far plane", {0, 221000, 0}, 10, VF_OUTSIDE},
  };
  // A radius of 50 on the left plane stays within the guard band (GB_INSIDE). A radius of 900
  // reaches past it, so the sphere only intersects.
  for (const Case& c : cases) EXPECT_EQ(c.expected, classify(c.centre, c.radius)) << c.name;
}

TEST_F(ObserverApplyTest, OnlyTheVerticalGuardBandFollowsTheWindowHeight) {
  apply(64, 64);
  const ePlane low = observer->_guardBand[eObserver::P_BOTTOM], lowLeft = observer->_guardBand[eObserver::P_LEFT];
  apply(64, 480);
  const ePlane high = observer->_guardBand[eObserver::P_BOTTOM];
  const ePlane highLeft = observer->_guardBand[eObserver::P_LEFT];
  // Half angle atan(tan v * 2040 / (height / 2)).
  const float v = 37.5f * float(M_PI) / 180;
  // At height 64 the factor is 2040 / 32 = 63.75, and at height 480 it is 2040 / 240 = 8.5. The
  // bottom plane's y component is the cosine of the widened half angle.
  EXPECT_NEAR(std::cos(std::atan(std::tan(v) * 2040 / 32)), low.y, 1e-5f);
  EXPECT_NEAR(std::cos(std::atan(std::tan(v) * 2040 / 240)), high.y, 1e-5f);
  // The horizontal one changes only through the aspect ratio.
  const float h = std::atan(64.0f / 480 * std::tan(v));
  EXPECT_NEAR(std::cos(std::atan(std::tan(h) * 2040 / 320)), highLeft.x, 1e-5f);
  EXPECT_NE(lowLeft.x, highLeft.x);
}

TEST_F(ObserverApplyTest, OrthographicSpansTheTopBoundTimesTheAspect) {
  observer->setOrtho(-200, 200, -200, 200);
  apply(640, 480);
  // The half width is the top bound times the aspect: 200 × 640 / 480 = 266.67. The projection
  // scales x by its inverse, and y by 1 / 200.
  EXPECT_NEAR(1 / 266.6667f, projection(0), 1e-7f);
  EXPECT_NEAR(1 / 200.0f, projection(5), 1e-7f);
  const ePlane expected[6] = {{0, 1, 0, 200},  {0, -1, 0, 200}, {1, 0, 0, 266.6667f},
                              {-1, 0, 0, 266.6667f}, {0, 0, -1, -32}, {0, 0, 1, 220000}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(expected[i].x, observer->_frustum[i].x, 1e-6f) << i;
    EXPECT_NEAR(expected[i].w, observer->_frustum[i].w, 1e-2f) << i;
  }
  EXPECT_NEAR(200 * 2040 / 224.0f, observer->_guardBand[eObserver::P_TOP].w, 1e-2f);
  EXPECT_NEAR(266.6667f * 2040 / 320, observer->_guardBand[eObserver::P_RIGHT].w, 1e-2f);
  // A quad at x = 265..266 in front of the observer shows at the right edge.
  glLoadMatrixf(context->_stack.top());
  // The quad's left edge lands at (265 / 266.67 + 1) / 2 × 640 ≈ 638, inside the last four
  // columns.
  glBegin(GL_QUADS);
  glVertex3f(265, 100, -20);
  glVertex3f(266, 100, -20);
  glVertex3f(266, 100, 20);
  glVertex3f(265, 100, 20);
  glEnd();
  const glwin::Bounds lit = glwin::litBounds();
  EXPECT_GE(lit.x1, 636);
  EXPECT_LE(lit.x1, 639);
  // A sphere at x = 266 with radius 0.5 reaches back to 265.5, inside the 266.67 edge. The one at
  // 268 reaches only to 267.5, so it is wholly outside.
  EXPECT_NE(VF_OUTSIDE, classify({266, 100, 0}, 0.5f));
  EXPECT_EQ(VF_OUTSIDE, classify({268, 100, 0}, 0.5f));
}

TEST_F(ObserverApplyTest, ViewFromTheEyeOrFromBehind) {
  observer->setLocal(eSRP{eQuat::identity(), {10, 20, 30}, 1});
  observer->setAngles(20, 60);
  apply(64, 64);
  // The view matrix puts the eye at the origin and the point one forward unit ahead at (0, 0, -1),
  // so the observer looks down -z as OpenGL expects.
  expectNearPoint({0, 0, 0}, context->_stack.topMatrix().transformPoint({10, 20, 30}), "eye");
  expectNearPoint({0, 0, -1}, context->_stack.topMatrix().transformPoint(ePoint3(10, 20, 30) + observer->_forward),
             "centre");
  setDebugKeyCount('I', 1);
  apply(64, 64);
  setDebugKeyCount('I', 0);
  // With debug key 'I' set, the eye sits 200 units behind the observer, 100 to its right and 100
  // above it.
  const ePoint3 eye =
      ePoint3(10, 20, 30) - 200 * observer->_forward + 100 * observer->_right + 100 * observer->_up;
  expectNearPoint({0, 0, 0}, context->_stack.topMatrix().transformPoint(eye), "eye behind", 1e-3f);
}

TEST_F(ObserverApplyTest, OrbitKeepsTheDistanceAndFacesTheOrigin) {
  observer->setLocal(eSRP{eQuat::identity(), {0, -300, 400}, 1});
  observer->setAngles(0, 90);
  observer->_orbit = true;
  apply(64, 64);
  // The start (0, -300, 400) is 500 units from the origin. With yaw 90, forward is +x, so orbiting
  // places the eye 500 units back along it and the origin stays in view.
  expectNearPoint({-500, 0, 0}, observer->getLocal().position, "orbit position", 1e-3f);
  EXPECT_EQ(VF_INSIDE, classify({0, 0, 0}, 10));
}

}  // namespace
