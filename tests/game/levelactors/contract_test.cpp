// What the races take from the HUD and the course cameras, pinned with the
// values the races use: fitting a wide text, the power-bar fill's rate, the
// projection onto a course, and the race HUD's quad builder.
#include <gtest/gtest.h>

#include <string>

#include "anim/BezierSplineNode.h"
#include "anim/Spline.h"
#include "anim/SplineProjection.h"
#include "core/lang/Ref.h"
#include "game/levelactors/Motorowki.h"
#include "hud/Font.h"
#include "hud/PowerBar.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "tools/mkfont/FontMaker.h"

namespace {

TEST(ContractTest, AWideTextIsShrunkToTheWidthAndCentred) {
  eRef<eFont> font = fontmaker::makeSolidFont();
  // 55 glyphs of 20: 1100 wide at scale 1.
  const std::string text(55, 'A');
  const struct {
    float width, scale, x, y;
  } cases[] = {{550, 0.5f, 45, 236}, {1100, 1, 45, 248}, {2000, 1, 495, 248}};
  for (const auto& c : cases) {
    float scale = 1, x = 0, y = 0;
    eFont::fitText(font, eWString(text.c_str()), scale, x, y, c.width);
    EXPECT_FLOAT_EQ(c.scale, scale) << c.width;
    EXPECT_FLOAT_EQ(c.x, x) << c.width;
    EXPECT_FLOAT_EQ(c.y, y) << c.width;
  }
}

// With the scene's frame step at 2 and a rate of 3, each apply moves the shown value up to 6
// toward the target: 0 to 6, then capped at 10. With rate 0.5 the step is 1, so 10 falls to 9.
TEST(ContractTest, ThePowerBarFillMovesByItsRateATick) {
  eKeepCurrentScene keep;
  eRef<eScene> scene = new eScene;
  eScene::setCurrent(scene);
  scene->_lastStep = 2;
  eRef<ePowerBarModyfier> fill = new ePowerBarModyfier;
  EXPECT_EQ(3, fill->_step) << "as made";
  eRef<eGeoSet> set = ePowerBar::makeQuadGeoSet(fill);
  fill->_target = 10;
  const float shown[] = {6, 10, 10};
  for (float s : shown) {
    fill->apply(set);
    EXPECT_EQ(s, fill->_shown);
  }
  fill->_step = 0.5f;
  fill->_target = 0;
  fill->apply(set);
  EXPECT_EQ(9, fill->_shown);
}

TEST(ContractTest, AProjectionFromTheStartLandsAbeamWithinTheTolerance) {
  eRef<eSpline3D> line = new eSpline3D;
  // Handles a third of the way along make the cubic straight with evenly spaced parameters, so t
  // maps linearly to x.
  const ePoint3 a(0, 0, 0), b(1000, 0, 0), third = (b - a) * (1.0f / 3);
  line->addKnot(a, a - third, a + third, eString());
  line->addKnot(b, b - third, b + third, eString());
  line->computeLength();
  eRef<eBezierSplineNode> course = new eBezierSplineNode;
  course->_splines.append(line);
  float t = 0;
  // The point 40 off the line at x 250 should settle a quarter of the way along, within the
  // tolerance of 1.
  projectOntoSpline(t, *course, ePoint3(250, 40, 0), 1);
  EXPECT_NEAR(250, course->getPoint(t).x, 1);
  EXPECT_NEAR(0.25f, t, 0.001f);
}

// The quad is 170 wide and 50 high, starting at (435, 22).
TEST(ContractTest, TheHudQuadRunsItsCornersInStripOrder) {
  eRef<eGeoSet> quad = eMotorowki::makeQuad(170, 50, 435, 22);
  ASSERT_EQ(4, quad->positions()->count);
  ASSERT_EQ(4, quad->_stripLengths->data[0]);
  const struct {
    float x, y, u, v;
  } corners[] = {{435, 22, 0, 0}, {605, 22, 1, 0}, {435, 72, 0, 1}, {605, 72, 1, 1}};
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(ePoint4(corners[k].x, corners[k].y, 0, 1), quad->positions()->data[k]) << k;
    EXPECT_EQ(ePoint2(corners[k].u, corners[k].v), quad->_texCoords[0]->data[k]) << k;
    EXPECT_EQ(ePoint4(1, 1, 1, 1), quad->_colors->data[k]) << k;
  }
  EXPECT_EQ(nullptr, quad->_texCoords[1]) << "one texture coordinate set";
}

}  // namespace
