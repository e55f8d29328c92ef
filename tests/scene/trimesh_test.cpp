/*
 * Tests eTriMesh by drawing it into a small GL test window and by reading its state. The drawing
 * tests read the counters that eDrawContext accumulates and the pixel colours returned by the
 * glwin helpers. The other tests cover the box and bound taken from the geometry set, the
 * no-collide aggregate of the parents, the pass that the material chooses, cloning, archive round
 * trips, hiding by texture, and baking into world space. The MeshDrawTest fixture opens a fresh
 * frame and context before each test, and a test calls glwin::begin again before each further draw
 * it reads back, because the counters keep adding up across draws.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <functional>
#include <vector>

#include "core/lang/Cloner.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "scene/DebugKeys.h"
#include "scene/Modifier.h"
#include "scene/ProcGeo.h"
#include "scene/TriMesh.h"
#include "scene/prepare.h"
#include "tests/scene/geometry_fixtures.h"
#include "tests/support/gl/GlWindow.h"

namespace {

using namespace geotest;

// This is the value glwin::centre returns for a white pixel.
constexpr uint32_t kWhite = 0xFFFFFF;

// A window-filling square in front of an identity view.
class MeshDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    context = new eDrawContext;
    // VF_INSIDE lets the meshes draw without an observer's frustum. The culling test switches the
    // class to VF_ISECT.
    context->_frustumClass = VF_INSIDE;
  }
  eRef<eTriMesh> square(eMaterial* material = nullptr, int32_t texSets = 1) {
    // Half sizes of 0.5 give the window-filling square. texSets lets a test give it as many
    // texture sets as its material has maps.
    return new egeo::Plane("square", nullptr, material, 0.5f, 0.5f, false, texSets, 2);
  }
  eRef<eDrawContext> context;
};

TEST_F(MeshDrawTest, MeshWithoutMaterialDrawsInItsColour) {
  eRef<eTriMesh> mesh = square();
  mesh->innerDraw(*context);
  EXPECT_EQ(kWhite, glwin::centre());
  // Drawing the two triangles of the square counts one object, 2 opaque triangles, and 6 vertices
  // and 6 indices.
  EXPECT_EQ(1, context->_visibleObjects);
  EXPECT_EQ(2, context->_opaqueTriangles);
  EXPECT_EQ(6, context->_vertices);
  EXPECT_EQ(6, context->_indices);

  glwin::begin();
  mesh->_color = 0x0000FF;  // red in the lowest byte
  mesh->innerDraw(*context);
  // The mesh colour keeps red in its lowest byte, while glwin::centre returns red in its highest,
  // so the two values use opposite byte orders.
  EXPECT_EQ(0xFF0000u, glwin::centre());
}

TEST_F(MeshDrawTest, HiddenMeshDrawsOnlyWithTheDebugKey) {
  eRef<eTriMesh> mesh = square();
  mesh->setHidden(true);
  mesh->innerDraw(*context);
  EXPECT_EQ(0, glwin::litPixels());
  pressDebugKey('O');
  mesh->innerDraw(*context);
  EXPECT_EQ(kWhite, glwin::centre());
  // The key is pressed a second time to switch the mode off for later tests.
  pressDebugKey('O');
}

TEST_F(MeshDrawTest, EveryMapIsAPass) {
  eRef<eMaterial> material = new eMaterial(nullptr);
  material->setMapCount(3);
  eRef<eTriMesh> mesh = square(material, 3);
  mesh->draw(*context);
  // Three maps on three texture sets draw three passes: 3 × 2 = 6 opaque triangles and 3 × 6 = 18
  // vertices.
  EXPECT_EQ(6, context->_opaqueTriangles);
  EXPECT_EQ(0, context->_blendedTriangles);
  EXPECT_EQ(18, context->_vertices);

  // No maps on a textured set: no pass at all.
  material->setMapCount(0);
  mesh->draw(*context);
  // The counters are not reset, so the unchanged 6 shows that the second draw added no pass.
  EXPECT_EQ(6, context->_opaqueTriangles);
}

TEST_F(MeshDrawTest, MaterialColourIsTheStateEmission) {
  eRef<eMaterial> material = new eMaterial(nullptr);
  material->setMapCount(1);
  eRef<eTriMesh> mesh = square(material);
  mesh->draw(*context);
  // A material without an eMaterialState draws black.
  EXPECT_EQ(0u, glwin::centre());  // no state: black

  glwin::begin();
  material->_state = new eMaterialState;
  material->_state->_emissive = ePoint4(0, 1, 0, 1);
  // invalidateTexture is called before each redraw that follows a material change.
  context->invalidateTexture();
  mesh->draw(*context);
  EXPECT_EQ(0x00FF00u, glwin::centre());

  glwin::begin();
  glColor3f(0, 0, 1);
  mesh->setNoMaterialColor();
  mesh->draw(*context);
  // setNoMaterialColor keeps the mesh from setting a colour, so the blue set just before the draw
  // shows.
  EXPECT_EQ(0x0000FFu, glwin::centre());  // the current colour is left alone
}

// Preparing a level bakes the colour a mesh draws with into its vertices:
// the state's emission, not its other colours.
TEST_F(MeshDrawTest, PreparingKeepsTheColourTheStateDraws) {
  eRef<eMaterial> material = new eMaterial(nullptr);
  material->setMapCount(1);
  material->_state = new eMaterialState;
  // With lighting off and three different colours set, the green result shows that the emission
  // colour is the one drawn, both before and after preparing.
  material->_state->setLighting(false);
  material->_state->_ambient = ePoint4(0, 0, 1, 1);
  material->_state->_diffuse = ePoint4(1, 0, 0, 1);
  material->_state->_emissive = ePoint4(0, 1, 0, 1);
  eRef<eGroup> root = new eGroup;
  eRef<eTriMesh> mesh = square(material);
  root->attachChild(mesh, -1);
  mesh->draw(*context);
  EXPECT_EQ(0x00FF00u, glwin::centre());

  prepareForDrawing(root);
  // Preparing has to give the set a colour array, and the redraw checks that the baked colours are
  // still green.
  ASSERT_TRUE(mesh->getGeoSet()->_colors);
  glwin::begin();
  context->invalidateTexture();
  mesh->draw(*context);
  EXPECT_EQ(0x00FF00u, glwin::centre());
}

TEST_F(MeshDrawTest, BlendedMaterialCountsBlendedTriangles) {
  eRef<eMaterial> material = new eMaterial(nullptr);
  material->_flags = eMaterial::TM_BLEND << 1;
  material->setMapCount(1);
  eRef<eTriMesh> mesh = square(material);
  // A blended material puts the mesh in NF_PASS2, and its two triangles are counted as blended
  // instead of opaque.
  EXPECT_TRUE(mesh->hasFlag(NF_PASS2));
  mesh->draw(*context);
  EXPECT_EQ(2, context->_blendedTriangles);
}

TEST_F(MeshDrawTest, DisplayListsDrawTheSame) {
  eRef<eTriMesh> mesh = square();
  mesh->buildDisplayLists();
  ASSERT_NE(0u, mesh->getGeoSet()->_listBase);
  // Lists are not rebuilt and do not follow later edits of the arrays.
  const uint32_t base = mesh->getGeoSet()->_listBase;
  mesh->buildDisplayLists();
  EXPECT_EQ(base, mesh->getGeoSet()->_listBase);
  // The edit moves a vertex far out, but the centre stays white because the list still holds the
  // old positions.
  mesh->getGeoSet()->_positions[0]->data[0].x = 100;
  mesh->innerDraw(*context);
  EXPECT_EQ(kWhite, glwin::centre());
}

class StillModifier : public eModifier {
 public:
  // apply does nothing, so only the presence of a modifier keeps the set from being shared.
  void apply(eGeoSet*) override {}
};

// A set held three times or more, without a modifier, is shared when its
// lists are built: its material then takes the building mesh's path.
TEST_F(MeshDrawTest, SetsHeldThreeTimesAreSharedAndNameTheirMaterial) {
  const struct {
    int holders;
    bool modifier;
    bool shared;
  } cases[] = {{2, false, false}, {3, false, true}, {4, false, true}, {3, true, false}};
  for (const auto& c : cases) {
    eRef<eMaterial> material = new eMaterial(nullptr);
    material->setMapCount(1);
    material->_name = "own";
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eTriMesh* mesh = new egeo::Plane("mesh", root, material, 0.5f, 0.5f, false, 1, 2);
    eGeoSet* set = mesh->getGeoSet();
    // The mesh holds the set once and each copy in others holds it again, so holders counts every
    // reference. For example, 3 holders means two extra references.
    const std::vector<eRef<eGeoSet>> others(size_t(c.holders - 1), eRef<eGeoSet>(set));
    if (c.modifier) set->setModifier(new StillModifier);
    mesh->buildDisplayLists();
    EXPECT_EQ((set->_flags & eGeoSet::SHARED) != 0, c.shared) << c.holders << c.modifier;
    EXPECT_STREQ(material->_name.c_str(), c.shared ? "root::mesh" : "own") << c.holders << c.modifier;
  }
}

TEST_F(MeshDrawTest, WireframeDrawsOnlyTheEdges) {
  eRef<eTriMesh> mesh = new egeo::Plane("square", nullptr, nullptr, 0.9f, 0.9f, false, 1, 2);
  context->_wireframe = true;
  mesh->innerDraw(*context);
  // The pixel (16, 40) lies inside a triangle and stays black, while the edges light other pixels.
  // Drawing leaves the polygon mode at GL_FILL.
  EXPECT_EQ(0u, glwin::pixel(16, 40));  // inside a triangle
  EXPECT_LT(0, glwin::litPixels());
  GLint mode[2];
  glGetIntegerv(GL_POLYGON_MODE, mode);
  EXPECT_EQ(GL_FILL, mode[0]);
}

// The debug box of the double-quote key: a hidden mesh shows only its box.
TEST_F(MeshDrawTest, DebugBoxFollowsTheDoubleQuoteKey) {
  eRef<eTriMesh> mesh = square();
  // The box of the positions: the collision tree's box reaches past the view.
  mesh->getGeoSet()->setBoxTree(nullptr);
  mesh->invalidateBox();
  mesh->setHidden(true);
  mesh->innerDraw(*context);
  EXPECT_EQ(0, glwin::litPixels());
  pressDebugKey('"');
  mesh->innerDraw(*context);
  EXPECT_LT(0, glwin::litPixels());
  // The hidden mesh shows only its box outline, so the centre is still black.
  EXPECT_EQ(0u, glwin::centre());
  // Only updated nodes, unless bit 2 of the count asks for all.
  glwin::begin();
  mesh->clearFlag(NF_UPDATED);
  mesh->innerDraw(*context);
  EXPECT_EQ(0, glwin::litPixels());
  // Setting the count to zero switches the key off for later tests.
  setDebugKeyCount('"', 0);
}

TEST_F(MeshDrawTest, SetWithoutVerticesOrMeshWithoutSetDrawsNothing) {
  eRef<eTriMesh> mesh = new eTriMesh;
  mesh->innerDraw(*context);
  mesh->setGeoSet(new eGeoSet);
  mesh->innerDraw(*context);
  // Neither a mesh without a set nor a set without vertices lights any pixel, and neither call
  // fails.
  EXPECT_EQ(0, glwin::litPixels());
}

// With an observer the mesh's box is classified first.
TEST_F(MeshDrawTest, MeshOutsideTheFrustumIsCulled) {
  eRef<eObserver> observer = new eObserver;
  const ePlane planes[6] = {{0, 1, 0, 1}, {0, -1, 0, 1}, {1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};
  for (int i = 0; i < 6; ++i) observer->_frustum[i] = planes[i];
  context->_observer = observer;
  context->_frustumClass = VF_ISECT;
  eRef<eTriMesh> mesh = square();
  // Moved 5 along x, the square lies past the plane (-1, 0, 0, 1) and is culled. At the origin it
  // is drawn, and the context's class stays VF_ISECT.
  context->_stack.translate({5, 0, 0});
  mesh->innerDraw(*context);
  EXPECT_EQ(0, context->_visibleObjects);
  context->_stack.reset();
  mesh->innerDraw(*context);
  EXPECT_EQ(1, context->_visibleObjects);
  EXPECT_EQ(VF_ISECT, context->_frustumClass);
  context->_observer = nullptr;
}

TEST(TriMeshTest, BoxAndBoundComeFromTheSet) {
  eRef<eTriMesh> mesh = new eTriMesh;
  // A new mesh collides with everything.
  EXPECT_EQ(0, mesh->_noCollide);
  mesh->setGeoSet(lineSet(3));
  mesh->invalidateBox();
  const eBox3& box = mesh->getBox();
  // For lineSet(3), the set's box reaches x = 2 and its bounding sphere is centred at x = 1 with
  // radius 1.
  EXPECT_FLOAT_EQ(2, box.max.x);
  const eSphere& sphere = mesh->getBoundSphere();
  EXPECT_FLOAT_EQ(1, sphere.centre.x);
  EXPECT_FLOAT_EQ(1, sphere.radius);
}

// Meshes collide with everything; a parent's aggregate is the AND of its
// children's words, whichever way the mesh was made under it.
TEST(TriMeshTest, MeshesBuiltUnderAParentLowerItsNoCollideAggregate) {
  const eBox3 unit{{0, 0, 0}, {1, 1, 1}};
  const std::function<void(eGroup*)> makers[] = {
      [&](eGroup* parent) { new eTriMesh(eString("plain"), parent, nullptr, unit); },
      [](eGroup* parent) { new egeo::Plane("plane", parent, nullptr, 1, 1, false, 1, 2); },
      [&](eGroup* parent) { new egeo::Box(eString("box"), parent, nullptr, unit); },
  };
  for (const auto& make : makers) {
    eRef<eGroup> outer = new eGroup;
    eGroup* parent = new eGroup(eString("parent"), outer);
    // A group with nothing below it starts at 255.
    EXPECT_EQ(outer->_noCollide, 255);
    make(parent);
    EXPECT_EQ(parent->childAt(0)->_noCollide, 0);
    EXPECT_EQ(parent->_noCollide, 0) << parent->childAt(0)->getName().c_str();
    // Each kind of mesh brings both its parent and the group above that parent down to 0.
    EXPECT_EQ(outer->_noCollide, 0) << "the change goes up the tree";
  }
}

TEST(TriMeshTest, MaterialPicksThePassUnlessLocked) {
  eRef<eTriMesh> mesh = new eTriMesh;
  eRef<eMaterial> blended = new eMaterial(nullptr);
  blended->_flags = eMaterial::TM_ADDITIVE << 1;
  mesh->setMaterial(blended);
  EXPECT_TRUE(mesh->hasFlag(NF_PASS2));
  mesh->setMaterial(nullptr);
  EXPECT_TRUE(mesh->hasFlag(NF_PASS1));
  // While the material is locked, setMaterial is ignored, so the mesh keeps no material and stays
  // in NF_PASS1.
  mesh->setMaterialLock(true);
  mesh->setMaterial(blended);
  EXPECT_EQ(nullptr, mesh->getMaterial());
  EXPECT_TRUE(mesh->hasFlag(NF_PASS1));
}

TEST(TriMeshTest, ClonesShareTheSetUnlessItIsModified) {
  eRef<eTriMesh> mesh = new eTriMesh;
  mesh->setGeoSet(lineSet(3));
  eCloner cloner(1);
  eRef<eTriMesh> copy = cloner.cloneAs(mesh.get());
  // A set without a modifier is shared by the clone, not copied.
  EXPECT_EQ(mesh->getGeoSet(), copy->getGeoSet());
}

TEST(TriMeshTest, ArchiveRoundTripAndEmptyBox) {
  eRef<eTriMesh> mesh = new eTriMesh;
  mesh->setName("m");
  mesh->setGeoSet(lineSet(3, indices({0, 1, 2})));
  // min.x is greater than max.x, so this box is empty.
  mesh->setBox({{1, 0, 0}, {0, 5, 5}});
  const std::vector<uint8_t> bytes = saved(mesh);
  eRef<eTriMesh> back = eKindCast<eTriMesh>(loaded(bytes));
  ASSERT_NE(nullptr, back.get());
  EXPECT_STREQ("m", back->getName().c_str());
  ASSERT_NE(nullptr, back->getGeoSet());
  EXPECT_EQ(3, back->getGeoSet()->_vertexCount);
  // An empty box is written as (1, 1, 1)-(0, 0, 0).
  EXPECT_EQ(ePoint3(1, 1, 1), back->_box.min);
  EXPECT_EQ(ePoint3(0, 0, 0), back->_box.max);
}

// The rule that loading applies: only the first map counts.
TEST(TriMeshTest, InvisibleFirstMapHidesTheMesh) {
  for (int slot : {0, 1}) {
    eRef<eBitmap> bitmap = new eBitmap;
    bitmap->_name = "textures/invisible_wall.tga";
    eRef<eMaterial> material = new eMaterial(nullptr);
    material->setMapCount(2);
    // Only the first map counts. An invisible texture in slot 1 leaves the mesh visible, and the
    // mesh keeps colliding in both cases.
    material->_maps[slot] = new eTexture(bitmap);
    eRef<eTriMesh> mesh = new eTriMesh;
    mesh->setMaterial(material);
    mesh->hideIfInvisible();
    EXPECT_EQ(slot == 0, mesh->hasFlag(eTriMesh::NF_HIDDEN)) << slot;
    EXPECT_EQ(slot != 0, mesh->hasFlag(NF_VISIBLE)) << slot;
    EXPECT_EQ(0, mesh->_noCollide);
  }
}

TEST(TriMeshTest, TransformToWorldCopiesASharedSet) {
  eRef<eTransform> parent = new eTransform;
  parent->_world = eSRP{eQuat::identity(), ePoint3(10, 0, 0), 1};
  eRef<eTriMesh> a = new eTriMesh("a", parent, nullptr, {{0, 0, 0}, {1, 1, 1}});
  eRef<eTriMesh> b = new eTriMesh;
  a->setGeoSet(lineSet(2));
  b->setGeoSet(a->getGeoSet());
  // The set is shared with b, so a gets its own copy before the move. a's vertex x of 1 becomes
  // 11, b keeps 1, and a is marked as moved.
  a->transformToWorld();
  EXPECT_NE(a->getGeoSet(), b->getGeoSet());
  EXPECT_FLOAT_EQ(11, a->getGeoSet()->_positions[0]->data[1].x);
  EXPECT_FLOAT_EQ(1, b->getGeoSet()->_positions[0]->data[1].x);
  EXPECT_TRUE(a->hasFlag(NF_WORLD_CHANGED));
}

}  // namespace
