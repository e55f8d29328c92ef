// The hero's hull and the upright cylinder: the edit sequence and what it
// leaves, the boxes, hiding from queries, the archive form and the wire
// drawing read back from the test window.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "collision/HullShapes.h"
#include "collision/VolumeQueries.h"
#include "core/io/Archive.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "scene/NodeVisitor.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

void expectBox(const eBox3& expected, const eBox3& actual) {
  EXPECT_EQ(expected.min, actual.min);
  EXPECT_EQ(expected.max, actual.max);
}

// The hull the physics modes build: a point at the bottom, a widening cone,
// a straight part and a cone closing at the top.
void buildHull(eHShape& hull, float bottom, float radius, const float heights[3]) {
  hull.beginEdit();
  EXPECT_TRUE(hull.isEditing());
  hull.setBottom(bottom, 0);
  hull.setSection(0, radius, heights[0]);
  hull.setSection(1, radius, heights[1]);
  hull.setSection(2, 0, heights[2]);
  hull.endEdit();
  EXPECT_FALSE(hull.isEditing());
}

TEST(HullShapesTest, EditingSetsSectionsBasesAndABoxThatNeverShrinks) {
  eRef<eHShape> hull = new eHShape;
  EXPECT_EQ(-1, hull->getSectionCount());
  EXPECT_EQ(-1, hull->getMaxRadius());
  EXPECT_TRUE(hull->getFlags() & NF_PASS1);

  const float heights[3] = {25, 30, 20};
  buildHull(*hull, 10, 40, heights);
  EXPECT_EQ(3, hull->getSectionCount());
  EXPECT_EQ(85, hull->getTotalHeight());
  EXPECT_EQ(ePoint3(1, 2, 13), hull->getSectionBase({1, 2, 3}, 0));
  EXPECT_EQ(ePoint3(1, 2, 38), hull->getSectionBase({1, 2, 3}, 1));
  EXPECT_EQ(ePoint3(1, 2, 68), hull->getSectionBase({1, 2, 3}, 2));
  const float lower[3] = {0, 40, 40}, upper[3] = {40, 40, 0};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lower[i], hull->getSectionLowerRadius(i)) << i;
    EXPECT_EQ(upper[i], hull->getSectionUpperRadius(i)) << i;
    EXPECT_EQ(heights[i], hull->getSectionHeight(i)) << i;
  }
  EXPECT_TRUE(hull->getFlags() & NF_BOX_DIRTY) << "the query recomputes the box it reads";
  expectBox({{-42, -42, 8}, {42, 42, 87}}, hull->getBox());
  EXPECT_EQ(85, hull->getBoundSphere().radius);

  // A smaller rebuild keeps the largest radius the hull ever had.
  buildHull(*hull, 10, 30, heights);
  EXPECT_EQ(30, hull->getSectionUpperRadius(0));
  EXPECT_EQ(40, hull->getMaxRadius());
  expectBox({{-42, -42, 8}, {42, 42, 87}}, hull->computeBox());

  eRef<eSCylinder> cylinder = new eSCylinder;
  EXPECT_TRUE(cylinder->getFlags() & NF_PASS1);
  expectBox({{0, 0, 0}, {0, 0, 0}}, cylinder->computeBox());
  cylinder->setSize(5, 40);
  expectBox({{-5, -5, 0}, {5, 5, 40}}, cylinder->computeBox());
  EXPECT_TRUE(cylinder->getBoundSphere().isEmpty());
}

// Records every visit it is handed.
class VisitLog : public eNodeVisitor {
 public:
  int32_t visitNode(eNode*) override { return ++visits, 0; }
  int32_t visitGeometry(eGeometry*) override { return ++visits, 0; }
  int32_t visitTriMesh(eTriMesh*) override { return ++visits, 0; }
  int32_t visitCylNode(eCylNode*) override { return ++visits, 0; }
  int visits = 0;
};

// A hull and a cylinder wider than everything beside a floor: a query
// through their group passes both and finds the floor after them.
TEST(HullShapesTest, QueriesPassOverTheShapesToTheNextSibling) {
  eRef<eGroup> group = new eGroup(eString("hero"), nullptr);
  eHShape* hull = new eHShape;
  const float heights[3] = {25, 30, 20};
  buildHull(*hull, -50, 500, heights);
  hull->_noCollide = 0;
  group->attachChild(hull, -1);
  eSCylinder* cylinder = new eSCylinder;
  cylinder->setSize(500, 100);
  cylinder->_noCollide = 0;
  group->attachChild(cylinder, -1);
  eTriMesh* floor = new eTriMesh;
  floor->setGeoSet(triangleSet({{ePoint3(-50, -50, 0), ePoint3(50, -50, 0), ePoint3(0, 50, 0)}}));
  floor->_noCollide = 0;
  group->attachChild(floor, -1);

  VisitLog log;
  EXPECT_EQ(0, hull->accept(&log));
  EXPECT_EQ(0, cylinder->accept(&log));
  EXPECT_EQ(0, log.visits);

  eCylinderIsectAction query(5, 4, 0, 0, 1);
  EXPECT_EQ(1, group->accept(&query)) << "the floor's contact";
  eCylinderIsectAction above(5, 4, 0, 0, 20);
  group->accept(&above);
  EXPECT_FALSE(above._hitNow) << "the shapes around the query are never hit";
}

TEST(HullShapesTest, ArchivesCarryNoDimensions) {
  eRef<eTransform> hero = new eTransform(eString("hero"), nullptr);
  eHShape* hull = new eHShape;
  const float heights[3] = {25, 30, 20};
  buildHull(*hull, 10, 40, heights);
  hero->attachChild(hull, -1);
  eSCylinder* cylinder = new eSCylinder;
  cylinder->setSize(5, 40);
  hero->attachChild(cylinder, -1);
  eArchive out;
  out.beginSave(137, false);
  eObject* root = hero;
  out.serializeObject(&root);
  out.SaveClose();
  eRef<eTransform> back = eKindCast<eTransform>(eArchive::loadObject(eArchiveImage{out.data(), out.length()}, 84, 137));
  ASSERT_TRUE(back);
  ASSERT_EQ(2, back->childCount());
  eHShape* loadedHull = eKindCast<eHShape>(back->childAt(0));
  eSCylinder* loadedCylinder = eKindCast<eSCylinder>(back->childAt(1));
  ASSERT_TRUE(loadedHull && loadedCylinder);
  EXPECT_EQ(-1, loadedHull->getSectionCount());
  EXPECT_EQ(-1, loadedHull->getMaxRadius());
  EXPECT_EQ(0, loadedCylinder->_radius);
  expectBox(hull->_box, loadedHull->_box);
}

// In the window's unit space: the hull reaches radius 0.5 and spans z -0.8
// to 0.4; its wire circles' topmost vertices lie on the y axis.
TEST(HullShapesTest, TheHullDrawsUnderItsKeyAtWorldSizeAndTheCylinderAlways) {
  const uint8_t savedKey = getDebugKeyCount('[');
  const float heights[3] = {0.4f, 0.4f, 0.4f};
  eRef<eTransform> actor = new eTransform(eString("actor"), nullptr);
  eHShape* hull = new eHShape;
  actor->attachChild(hull, -1);
  const struct {
    const char* what;
    bool edited;
    uint8_t key;
    float actorScale;
    int reach;  // lit pixels from the centre to the right; 0 for nothing drawn
  } cases[] = {
      {"never edited", false, 1, 1, 0},
      {"key off", true, 0, 1, 0},
      {"key on", true, 1, 1, 16},
      {"under an actor scaled twice", true, 1, 2, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.edited) buildHull(*hull, -0.8f, 0.5f, heights);
    actor->_world.scale = c.actorScale;
    glwin::begin();
    eRef<eDrawContext> context = new eDrawContext;
    glDisable(GL_DEPTH_TEST);
    setDebugKeyCount('[', c.key);
    hull->innerDraw(*context);
    if (!c.reach) {
      EXPECT_EQ(0, glwin::litPixels());
      continue;
    }
    const glwin::Bounds b = glwin::litBounds();
    EXPECT_NEAR(32 + c.reach, b.x1, 1);
    EXPECT_NEAR(32 - c.reach, b.x0, 1);
    EXPECT_TRUE(glwin::colourNear(32, 32 + c.reach, 0xFF0000)) << "red wire";
  }
  setDebugKeyCount('[', savedKey);

  // The cylinder keeps the current colour.
  eRef<eSCylinder> cylinder = new eSCylinder;
  cylinder->setSize(0.5f, 0.5f);
  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  glDisable(GL_DEPTH_TEST);
  glColor3f(0, 1, 0);
  cylinder->innerDraw(*context);
  EXPECT_TRUE(glwin::colourNear(32, 48, 0x00FF00));
  EXPECT_EQ(0u, glwin::pixel(40, 40));
}

}  // namespace
