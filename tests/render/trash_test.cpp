/*
 * Tests the shared trash manager, which collects debug shapes and draws them into an OpenGL
 * window. The tests cover which category the Z key selects, when update empties the list, how each
 * shape kind is drawn, and the mode line. DebugKeyScope sets a debug key's press count for one
 * scope. An odd lowercase z count turns trash mode on, and the uppercase Z count picks the
 * category. Each test starts with a fresh window and an emptied list, because the manager is one
 * object shared by all tests.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <functional>
#include <string>
#include <vector>

#include "core/math/AxisAngle.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "render/TrashManager.h"
#include "tests/scene/scene_support.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// Logs its name whenever it is asked to draw, whatever trash mode says.
class CountingShape : public eTrashShape {
 public:
  // Sets the inherited _category directly, so a test can place a shape in any category, including
  // -1 and 5.
  CountingShape(const char* name, int32_t category, std::string* log) : name(name), log(log) {
    _category = category;
  }
  // Draws nothing itself; each call appends the name and a space, giving logs such as "3 3b ".
  void draw() override { *log += name + " "; }
  std::string name;
  std::string* log;
};

class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    context = new eDrawContext;
    // beginFrame empties whatever list earlier tests left behind.
    trashManager.beginFrame();
  }
  void TearDown() override {
    DebugKeyScope off('z', 0);
    trashManager.beginFrame();
  }
  // One unit is one pixel, the origin at the bottom-left corner.
  static void pixelProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // x 0..width and y 0..height map straight to pixels, and the depth range of -100..100 keeps
    // shapes at z = 0.
    glOrtho(0, glwin::width(), 0, glwin::height(), -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // The drawing area, row by row from the bottom.
  static std::vector<uint32_t> screen() {
    glFinish();
    const size_t n = size_t(glwin::width()) * size_t(glwin::height());
    std::vector<uint8_t> rgb(n * 3);
    // Pack alignment 1 keeps rows tight, so pixel i is bytes 3i to 3i+2 whatever the width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, glwin::width(), glwin::height(), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<uint32_t> pixels(n);
    // Packed as 0xRRGGBB, so pure green reads 0x00FF00 and pure red reads 0xFF0000.
    for (size_t i = 0; i < n; ++i) pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return pixels;
  }
  eRef<eDrawContext> context;
  std::string log;
};

TEST_F(TrashTest, OnlyShapesOfTheCategoryChosenByZAreDrawnInListOrder) {
  // One shape for each category from -1 to 5, then a second category 3 shape added last.
  for (int32_t category : {-1, 0, 1, 2, 3, 4, 5}) {
    const std::string name = std::to_string(category);
    trashManager.add(new CountingShape(name.c_str(), category, &log));
  }
  trashManager.add(new CountingShape("3b", 3, &log));
  const struct {
    uint8_t presses;
    const char* drawn;
  } cases[] = {{0, "0 "}, {3, "3 3b "}, {4, "4 "}, {5, "0 "}, {9, "4 "}, {255, "0 "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.presses));
    DebugKeyScope category('Z', c.presses);
    log.clear();
    trashManager.draw();
    EXPECT_EQ(log, c.drawn);
  }
  // Categories 0 to 4 are the five the Z count can reach.
  EXPECT_EQ(trashManager.getCategoryCount(), 5);
}

TEST_F(TrashTest, UpdatesEmptyTheListUnlessUpperCategoriesPileUpInTrashMode) {
  // The list survives updates only with z odd and the Z count mod 5 equal to 3 or 4 (8 gives 3).
  // Holding button 4 still clears it.
  const struct {
    uint8_t z, Z;
    bool button4;
    bool kept;
  } cases[] = {
      {1, 0, false, false}, {1, 2, false, false}, {1, 5, false, false},  // one-frame categories
      {0, 3, false, false}, {2, 4, false, false},                        // trash mode off
      {1, 3, false, true},  {3, 4, false, true},  {1, 8, false, true},   // piling up
      {1, 3, true, false},                                               // until button 4 is held
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "z " << int(c.z) << ", Z " << int(c.Z) << ", button " << c.button4);
    DebugKeyScope trashMode('z', c.z), category('Z', c.Z);
    trashManager.beginFrame();
    trashManager.add(new CountingShape("a", c.Z % 5, &log));
    // update runs between the two adds, so a kept shape a is still listed when b arrives, giving
    // two shapes drawn as "a b ".
    trashManager.update(c.button4);
    trashManager.add(new CountingShape("b", c.Z % 5, &log));
    trashManager.update(c.button4);
    EXPECT_EQ(trashManager.getShapes().count, c.kept ? 2 : 0);
    log.clear();
    trashManager.draw();
    EXPECT_EQ(log, c.kept ? "a b " : "");
  }
}

// A shape in green, and where it must show in pixel units.
struct ShapeCase {
  const char* kind;
  std::function<eTrashShape*()> make;
  glwin::Bounds bounds;
};

TEST_F(TrashTest, EachKindDrawsItsGeometryInItsColourOnlyInTrashMode) {
  // Each bounds entry is x0, y0, x1, y1 of the lit pixels, checked to within one pixel.
  const ShapeCase cases[] = {
      {"box",
       [] {
         auto* s = new eTrashBox;
         s->_box = eBox3{{10, 12, 0}, {30, 20, 0}};
         return s;
       },
       {10, 12, 30, 20}},
      {"oriented box",
       [] {
         // Turned a quarter about z: 20 wide becomes 20 high.
         auto* s = new eTrashOBox;
         s->_box = eBox3{{-10, -4, 0}, {10, 4, 0}};
         // A quarter turn about z makes the 20 x 8 box 8 x 20 around (32, 30), so it covers x
         // 28..36 and y 20..40.
         s->_rotation = eAxisAngle{{0, 0, 1}, 16384}.toQuat();
         s->_position = ePoint3(32, 30, 0);
         return s;
       },
       {28, 20, 36, 40}},
      {"line",
       [] {
         auto* s = new eTrashLine;
         // y 50.5 puts the line through the middle of pixel row 50; the last lit column is 59, one
         // short of the end point at 60.
         s->_from = ePoint3(5, 50.5f, 0);
         s->_to = ePoint3(60, 50.5f, 0);
         return s;
       },
       {5, 50, 59, 50}},
      {"sphere",
       [] {
         auto* s = new eTrashSphere;
         s->_centre = ePoint3(32, 32, 0);
         // Radius 10 around (32, 32) gives 22..42 on both axes.
         s->_radius = 10;
         return s;
       },
       {22, 22, 42, 42}},
      {"cylinder",
       [] {
         // Upright: seen from above, its two rims.
         auto* s = new eTrashCylinder;
         // Seen along its axis, the rims show as a circle from 24 to 40, 8 either side of (32,
         // 32).
         s->_cylinder = eWireCylinder{32, 32, 0, 10, 8};
         return s;
       },
       {24, 24, 40, 40}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.kind);
    eRef<eTrashShape> shape = c.make();
    shape->_colour = ePoint3(0, 1, 0);
    trashManager.add(shape);
    // Each pass starts from a cleared window. With z 0 no pixel may be lit; with z 1 the lit area
    // must match, and every pixel must be black or pure green.
    for (uint8_t z : {0, 1}) {
      glwin::begin();
      pixelProjection();
      DebugKeyScope trashMode('z', z);
      trashManager.draw();
      if (!z) {
        EXPECT_EQ(glwin::litPixels(), 0);
        continue;
      }
      const glwin::Bounds b = glwin::litBounds();
      EXPECT_NEAR(b.x0, c.bounds.x0, 1);
      EXPECT_NEAR(b.y0, c.bounds.y0, 1);
      EXPECT_NEAR(b.x1, c.bounds.x1, 1);
      EXPECT_NEAR(b.y1, c.bounds.y1, 1);
      for (uint32_t p : screen()) ASSERT_TRUE(p == 0 || p == 0x00FF00u) << std::hex << p;
    }
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    // Drawing must leave the GL line width at 1 after any shape kind.
    EXPECT_EQ(width, 1);
    // Empties the list so only the next kind is drawn.
    trashManager.beginFrame();
  }
}

TEST_F(TrashTest, TextsInSpaceDrawWhateverTrashModeSays) {
  eRef<eTrashText3D> text = new eTrashText3D;
  text->_text = "x";
  text->_position = ePoint3(20, 30, 0);
  text->_colour = ePoint3(1, 0, 0);
  trashManager.add(text);
  for (uint8_t z : {0, 1}) {
    glwin::begin();
    pixelProjection();
    // Lighting is turned on first, to check that drawing the text turns it off.
    glEnable(GL_LIGHTING);
    DebugKeyScope trashMode('z', z);
    trashManager.draw();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    const glwin::Bounds b = glwin::litBounds();
    EXPECT_NEAR(b.x0, 20, 1);
    // The text starts at x 20 and stays between y 30 and 30 + 13, in pure red, whether trash mode
    // is on or off.
    EXPECT_GE(b.y0, 30);
    EXPECT_LT(b.y1, 30 + 13);
    for (uint32_t p : screen()) ASSERT_TRUE(p == 0 || p == 0xFF0000u) << std::hex << p;
  }
}

TEST_F(TrashTest, TheModeLineShowsEveryThirdPressOfTrashMode) {
  const struct {
    uint8_t z, Z;
    const char* line;  // null: none
  } cases[] = {{1, 0, nullptr}, {3, 0, "trash mode: 0"}, {6, 0, nullptr}, {9, 8, "trash mode: 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.z));
    glwin::begin(128, 16);
    // The expected image is a blank 128 x 16 window, or the mode text drawn at the origin of one.
    // The window is then reset so the manager draws onto a blank one.
    std::vector<uint32_t> expected = screen();
    if (c.line) {
      drawScreenText(0, 0, c.line);
      expected = screen();
      glwin::begin(128, 16);
    }
    DebugKeyScope trashMode('z', c.z), category('Z', c.Z);
    trashManager.draw();
    EXPECT_EQ(trashManager.isEnabled(), (c.z & 1) != 0);
    // The manager's output must match that image pixel for pixel.
    EXPECT_TRUE(screen() == expected);
  }
}

}  // namespace
