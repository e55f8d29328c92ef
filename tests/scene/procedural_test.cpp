/*
 * Tests procedural meshes (plane, triangle, box), shape nodes, multi-transform instancing,
 * billboards, geometry collision boxes, environment-mapped texture coordinates and the ambient
 * light. Most tests build a node, change a field, and check the derived vertices, boxes, spheres
 * or flags. The archive tests save at chosen versions and load back to check the forms the reader
 * accepts. The draw tests call glwin::begin, draw into its window and read pixels or OpenGL light
 * state back. The billboard tests set getApplicationObserver to a test observer and clear it
 * before they return.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "collision/ALBox.h"
#include "core/math/AxisAngle.h"
#include "core/math/SRP.h"
#include "render/MatrixStack.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "scene/AmbientLight.h"
#include "scene/Billboard.h"
#include "scene/MultiTransform.h"
#include "scene/ProcGeo.h"
#include "scene/ShapeNodes.h"
#include "tests/scene/geometry_fixtures.h"
#include "tests/scene/scene_support.h"
#include "tests/support/gl/GlWindow.h"

namespace {

using namespace geotest;

// Checks each component on its own so a failure shows which one differs.
void expectPoint(const ePoint4& expected, const ePoint4& actual) {
  EXPECT_FLOAT_EQ(expected.x, actual.x);
  EXPECT_FLOAT_EQ(expected.y, actual.y);
  EXPECT_FLOAT_EQ(expected.z, actual.z);
  EXPECT_FLOAT_EQ(expected.w, actual.w);
}

TEST(ProceduralMeshTest, PlaneVertexTable) {
  // The sizes 2 and 1 give vertices at x = ±2 and y = ±1, as the table below shows.
  eRef<egeo::Plane> plane = new egeo::Plane("p", nullptr, nullptr, 2, 1, false, 1, 2);
  const eGeoSet& set = *plane->getGeoSet();
  ASSERT_EQ(6, set._vertexCount);
  EXPECT_EQ(2, set.getTriangleCount());
  EXPECT_EQ(0x17u, set._flags & 0x1F);
  // Two triangles as six unshared vertices, indexed 0 to 5, all facing +z.
  const ePoint4 positions[6] = {{-2, 1, 0, 1}, {-2, -1, 0, 1}, {2, -1, 0, 1}, {2, -1, 0, 1}, {2, 1, 0, 1}, {-2, 1, 0, 1}};
  const ePoint2 uv[6] = {{0, 1}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int v = 0; v < 6; ++v) {
    expectPoint(positions[v], set._positions[0]->data[v]);
    expectPoint({0, 0, 1, 0}, set._normals[0]->data[v]);
    EXPECT_EQ(uv[v], set._texCoords[0]->data[v]) << v;
    EXPECT_EQ(v, set._indices->data[v]);
  }
  EXPECT_EQ(nullptr, set._colors.get());
  // The procedural mesh collides, with its starting collision box.
  EXPECT_EQ(0, plane->_noCollide);
  ASSERT_NE(nullptr, plane->getALBox());
  EXPECT_FLOAT_EQ(0.1f, plane->getALBox()->getMax().x);
}

TEST(ProceduralMeshTest, PlaneOptions) {
  // With zero texture sets the texcoord flag is still set but no array exists; with last argument
  // 0 the first vertex lies at (0, -1, 1).
  eRef<egeo::Plane> bare = new egeo::Plane("p", nullptr, nullptr, 1, 1, false, 0, 0);
  EXPECT_TRUE(bare->getGeoSet()->_flags & eGeoSet::HAS_TEXCOORDS);
  EXPECT_EQ(nullptr, bare->getGeoSet()->_texCoords[0].get());
  expectPoint({0, -1, 1, 1}, bare->getGeoSet()->_positions[0]->data[0]);

  // Colours on and two texture sets: the second set shares the first set's layout.
  eRef<egeo::Plane> coloured = new egeo::Plane("p", nullptr, nullptr, 1, 1, true, 2, 1);
  const eGeoSet& set = *coloured->getGeoSet();
  expectPoint({1, 0, 0, 1}, set._colors->data[0]);   // c0 red
  expectPoint({0, 1, 0, 1}, set._colors->data[2]);   // c3 green
  expectPoint({1, 1, 0, 1}, set._colors->data[4]);   // c1 yellow
  EXPECT_EQ(ePoint2(1, 1), set._texCoords[1]->data[4]);
}

TEST(ProceduralMeshTest, TriangleIsTheFirstHalfOfThePlane) {
  eRef<egeo::Tri> tri = new egeo::Tri("t", nullptr, nullptr, 2, 1, false, 1, 2);
  const eGeoSet& set = *tri->getGeoSet();
  ASSERT_EQ(3, set._vertexCount);
  expectPoint({2, -1, 0, 1}, set._positions[0]->data[2]);
  EXPECT_EQ(3, set._indices->count);
}

TEST(ProceduralMeshTest, BoxReportsItsBox) {
  // A cube box gives 36 unshared vertices for 12 triangles and no normals.
  eRef<egeo::Box> box = new egeo::Box("b", nullptr, nullptr, {{0, 0, 0}, {1, 2, 3}});
  const eGeoSet& set = *box->getGeoSet();
  EXPECT_EQ(36, set._vertexCount);
  EXPECT_EQ(12, set.getTriangleCount());
  EXPECT_EQ(nullptr, set._normals[0].get());
  // The collision tree's root box: two units larger on every side.
  const eBox3 b = box->getGeoSet()->getBox();
  EXPECT_EQ(ePoint3(-2, -2, -2), b.min);
  EXPECT_EQ(ePoint3(3, 4, 5), b.max);
  // Triangles 0-1 lie in y = max, 2-3 in y = min.
  for (int v = 0; v < 6; ++v) EXPECT_FLOAT_EQ(2, set._positions[0]->data[v].y);
  for (int v = 6; v < 12; ++v) EXPECT_FLOAT_EQ(0, set._positions[0]->data[v].y);
  EXPECT_EQ(ePoint2(1, 0), set._texCoords[0]->data[0]);
  EXPECT_EQ(ePoint2(0, 0), set._texCoords[0]->data[6]);
}

// ---- shape nodes

TEST(ShapeNodeTest, CylinderAndSphereBounds) {
  // Radius 1 and height 2 give the box (-1,-1,0) to (1,1,2); the sphere is its half-diagonal,
  // centre (0,0,1) and radius sqrt(1+1+1).
  eRef<eCylNode> cyl = new eCylNode;
  cyl->_radius = 1;
  cyl->_height = 2;
  // The box is recomputed only after invalidation, since the fields were changed directly.
  cyl->invalidateBox();
  EXPECT_EQ(ePoint3(-1, -1, 0), cyl->getBox().min);
  EXPECT_EQ(ePoint3(1, 1, 2), cyl->getBox().max);
  const eSphere& s = cyl->getBoundSphere();
  EXPECT_EQ(ePoint3(0, 0, 1), s.centre);
  EXPECT_FLOAT_EQ(std::sqrt(3.0f), s.radius);

  eRef<eSphNode> sph = new eSphNode;
  sph->_radius = 2;
  sph->invalidateBox();
  EXPECT_EQ(ePoint3(-2, -2, -2), sph->getBox().min);
  EXPECT_FLOAT_EQ(2, sph->getBoundSphere().radius);
}

TEST(ShapeNodeTest, ShapesStayInTheDebugPass) {
  eRef<eMaterial> blended = new eMaterial(nullptr);
  blended->_flags = eMaterial::TM_BLEND << 1;
  eRef<eCylNode> cyl = new eCylNode;
  EXPECT_TRUE(cyl->hasFlag(NF_PASS3));
  // A blended material leaves the shape in the debug pass, not the blend pass.
  cyl->setMaterial(blended);
  EXPECT_EQ(blended.get(), cyl->getMaterial());
  EXPECT_TRUE(cyl->hasFlag(NF_PASS3));
  EXPECT_FALSE(cyl->hasFlag(NF_PASS2));
}

TEST(ShapeNodeTest, EdgeBoxCoversAllPoints) {
  eRef<eGeoEdge> edge = new eGeoEdge;
  edge->invalidateBox();
  EXPECT_TRUE(edge->getBox().isEmpty());
  edge->_points = array<ePoint4>({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 2, 0, 1}, {0, 0, 3, 1}, {-4, 0, 0, 1}});
  // Clears the dirty flag so the next call recomputes from the five points: min (-4,0,0), max
  // (1,2,3).
  edge->_flags &= ~NF_BOX_DIRTY;
  edge->invalidateBox();
  EXPECT_EQ(ePoint3(-4, 0, 0), edge->getBox().min);
  EXPECT_EQ(ePoint3(1, 2, 3), edge->getBox().max);
}

// Up to version 105 the points follow inline; later as an object record.
TEST(ShapeNodeTest, EdgeArchiveForms) {
  eRef<eGeoEdge> edge = new eGeoEdge;
  edge->_points = array<ePoint4>({{1, 2, 3, 1}, {4, 5, 6, 1}});
  edge->setBox({{1, 2, 3}, {4, 5, 6}});
  // 105 and 106 are the last inline version and the first record version; the points must load in
  // every form.
  for (int32_t version : {105, 106, 137}) {
    const std::vector<uint8_t> bytes = saved(edge, version);
    eRef<eGeoEdge> back = eKindCast<eGeoEdge>(loaded(bytes));
    ASSERT_NE(nullptr, back.get()) << version;
    ASSERT_NE(nullptr, back->_points.get()) << version;
    EXPECT_FLOAT_EQ(5, back->_points->data[1].y) << version;
  }
  eRef<eGeoEdge> current = eKindCast<eGeoEdge>(loaded(saved(edge)));
  EXPECT_EQ(ePoint3(4, 5, 6), current->_box.max);
  EXPECT_EQ(saved(edge, 105).size() + 8, saved(edge, 106).size());  // tag and class id
}

// ---- multi-transforms

TEST(MultiTransformTest, NewInstancesAreBlackIdentities) {
  eRef<eMultiTransform> mx = new eMultiTransform;
  // A radius of -1 marks the instance sphere as empty until it is computed.
  EXPECT_FLOAT_EQ(-1, mx->_instanceSphere.radius);
  EXPECT_EQ(20, mx->_maxBones);
  mx->setInstanceCount(3);
  ASSERT_EQ(3, mx->_instances.count);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(0u, mx->getInstanceColor(i));
    // Identity in a 4 by 4 array puts ones at indices 0, 5, 10 and 15, which are exactly those
    // where e % 5 == 0.
    for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(e % 5 == 0 ? 1 : 0, mx->_instances[i].m[e]);
  }
}

TEST(MultiTransformTest, ScaledInstanceDoublesItsSphere) {
  eRef<eMultiTransform> mx = new eMultiTransform;
  eRef<eSphNode> child = new eSphNode;
  child->_radius = 1;
  mx->attachChild(child, -1);
  mx->setInstanceCount(2);
  eMatrix4 m = eMatrix4::identityMatrix();
  // Instance 1 scales by 2 and moves 10 along x.
  m[0] = m[5] = m[10] = 2;
  m[12] = 10;
  mx->setInstanceMatrix(1, m);
  mx->setInstanceColor(1, 0x00FF0000);
  EXPECT_EQ(0x00FF0000u, mx->getInstanceColor(1));
  const eSphere& s = mx->getBoundSphere();
  EXPECT_FLOAT_EQ(1, mx->_instanceSphere.radius);
  // Spheres (0, 1) and (10, 2): the box centre is x = 5.5, radius 4.5 + 2.
  EXPECT_FLOAT_EQ(5.5f, s.centre.x);
  EXPECT_FLOAT_EQ(6.5f, s.radius);
}

TEST(MultiTransformTest, ArchiveKeepsTheColourBytes) {
  eRef<eMultiTransform> mx = new eMultiTransform;
  mx->setInstanceCount(1);
  mx->setInstanceColor(0, 0xFFC0FFEE);  // not a usable float
  mx->_instanceSphere = {{1, 2, 3}, 4};
  eRef<eMultiTransform> back = eKindCast<eMultiTransform>(loaded(saved(mx)));
  ASSERT_NE(nullptr, back.get());
  ASSERT_EQ(1, back->_instances.count);
  EXPECT_EQ(0xFFC0FFEEu, back->getInstanceColor(0));
  EXPECT_FLOAT_EQ(4, back->_instanceSphere.radius);
  EXPECT_EQ(20, back->_maxBones);
}

class MultiTransformDrawTest : public ::testing::Test {
 protected:
  // The six planes bound the cube from -1 to 1 about the origin, and the first four also form the
  // guard band.
  void SetUp() override {
    glwin::begin();
    context = new eDrawContext;
    context->_passMask = NF_PASS1 | NF_VISIBLE | NF_ENABLED;
    context->_frustumClass = VF_ISECT;
    observer = new eObserver;
    const ePlane planes[6] = {{0, 1, 0, 1}, {0, -1, 0, 1}, {1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};
    for (int i = 0; i < 6; ++i) observer->_frustum[i] = planes[i];
    for (int i = 0; i < 4; ++i) observer->_guardBand[i] = planes[i];
    context->_observer = observer;
    mx = new eMultiTransform;
    // With a material the mesh leaves the instance colour alone.
    eRef<eMaterial> material = new eMaterial(nullptr);
    material->setMapCount(1);
    // A material with one map is set, so the instance colours apply; the 0.25 quads sit at x =
    // -0.5 and 0.5, leaving the centre pixel unlit.
    new egeo::Plane("quad", mx, material, 0.25f, 0.25f, false, 1, 2);
    mx->setInstanceCount(2);
    eMatrix4 m = eMatrix4::identityMatrix();
    m[12] = -0.5f;
    mx->setInstanceMatrix(0, m);
    mx->setInstanceColor(0, 0x0000FF);
    m[12] = 0.5f;
    mx->setInstanceMatrix(1, m);
    mx->setInstanceColor(1, 0x00FF00);
    mx->prepare();
  }
  void TearDown() override {
    context->_observer = nullptr;
    // noMX is static, so it is reset here to keep the -nomx test from affecting later tests.
    eMultiTransform::noMX = false;
  }
  eRef<eDrawContext> context;
  eRef<eObserver> observer;
  eRef<eMultiTransform> mx;
};

TEST_F(MultiTransformDrawTest, EachInstanceDrawsInItsColour) {
  mx->innerDraw(*context);
  EXPECT_EQ(0xFF0000u, glwin::pixel(16, 32));
  EXPECT_EQ(0x00FF00u, glwin::pixel(48, 32));
  EXPECT_EQ(0u, glwin::centre());
  // The matrix stack is back at its base after drawing.
  EXPECT_EQ(1, context->_stack.atBase());
}

// Each instance draws its children as fully inside; the class of the
// multi-transform's own frame comes back after every instance.
TEST_F(MultiTransformDrawTest, TheFrustumClassComesBackAfterEachInstance) {
  // Records the frustum class seen at each draw of the child.
  struct Probe : eNode {
    using eNode::eNode;
    void outerDraw(eDrawContext& context) override { seen.push_back(context._frustumClass); }
    std::vector<int32_t> seen;
  };
  Probe* probe = new Probe(eString("probe"), mx);
  probe->setPassMask(NF_PASS1);
  context->_frustumClass = GB_INSIDE;
  mx->innerDraw(*context);
  EXPECT_EQ(context->_frustumClass, GB_INSIDE);
  EXPECT_EQ(probe->seen, (std::vector<int32_t>{VF_INSIDE, VF_INSIDE}));
}

TEST_F(MultiTransformDrawTest, InstanceOutsideTheViewIsSkipped) {
  eMatrix4 m = eMatrix4::identityMatrix();
  // Moved to x = 5, outside the unit frustum, so only instance 1 draws.
  m[12] = 5;
  mx->setInstanceMatrix(0, m);
  mx->innerDraw(*context);
  EXPECT_EQ(0u, glwin::pixel(16, 32));
  EXPECT_EQ(0x00FF00u, glwin::pixel(48, 32));
}

TEST_F(MultiTransformDrawTest, NoMxOptionSwitchesThemOff) {
  // The class dispatcher accepts exactly -nomx; -nomxx is not matched and returns -1.
  eRefMsg option(eString("parseOption"), new eString2(eString("-nomx")));
  EXPECT_EQ(1, eMultiTransform::typeInfo.dispatcher(nullptr, &option));
  EXPECT_TRUE(eMultiTransform::noMX);
  mx->innerDraw(*context);
  EXPECT_EQ(0, glwin::litPixels());
  eRefMsg other(eString("parseOption"), new eString2(eString("-nomxx")));
  EXPECT_EQ(-1, eMultiTransform::typeInfo.dispatcher(nullptr, &other));
}

// ---- billboards

TEST(BillboardTest, FullFlagArchiveForms) {
  eRef<eBillboard> bb = new eBillboard;
  bb->_local = eSRP::identity();
  bb->_full = 1;
  // Version 86 does not keep _full, so it loads as 0; from 87 it survives.
  for (int32_t version : {86, 87, 137}) {
    eRef<eBillboard> back = eKindCast<eBillboard>(loaded(saved(bb, version)));
    ASSERT_NE(nullptr, back.get()) << version;
    EXPECT_EQ(version >= 87 ? 1 : 0, back->_full) << version;
  }
}

}  // namespace

namespace {

// Returned through getApplicationObserver while a billboard test runs; both are cleared at the
// end.
eObserver* testObserver = nullptr;
eObserver* currentTestObserver() { return testObserver; }

// An upright billboard turns about Z only, whatever its parent's rotation;
// its world rotation is the observer's billboard rotation.
TEST(BillboardTest, UprightBillboardTakesTheObserversRotationAboutZ) {
  eRef<eObserver> observer = new eObserver;
  // Observer turned a quarter about Z: its right axis points along y.
  observer->_local.rotation = eAxisAngle{{0, 0, 1}, 0x4000}.toQuat();
  observer->_local.scale = 1;
  testObserver = observer;
  getApplicationObserver = currentTestObserver;

  eRef<eBillboard> bb = new eBillboard;
  bb->_local = eSRP::identity();
  // The parent is tilted about X and placed at (1, 2, 3); the tilt must not reach the world
  // rotation.
  const eSRP parent{eAxisAngle{{1, 0, 0}, 0x2000}.toQuat(), ePoint3(1, 2, 3), 1};
  bb->update(nullptr, 1, 0, &parent, true);
  const eQuat& expected = observer->getBillboardRotation();
  EXPECT_NEAR(expected.z, bb->_world.rotation.z, 1e-6f);
  EXPECT_NEAR(expected.w, bb->_world.rotation.w, 1e-6f);
  // A zero x component shows the rotation is about Z only.
  EXPECT_FLOAT_EQ(0, bb->_world.rotation.x);
  EXPECT_EQ(ePoint3(1, 2, 3), bb->_world.position);
  // The local rotation reproduces the world rotation under the parent.
  eQuat back;
  // The product of local and parent must give back the world rotation.
  back.setProduct(bb->_local.rotation, parent.rotation);
  EXPECT_NEAR(expected.z, back.z, 1e-5f);
  EXPECT_NEAR(expected.w, back.w, 1e-5f);

  getApplicationObserver = nullptr;
  testObserver = nullptr;
}

TEST(BillboardTest, PlacementOnTheMatrixStack) {
  eMatrixStack stack;
  stack.translate({0, 0, -10});  // the view
  stack.push();
  stack.scale(5);  // a parent that must not apply twice
  eRef<eBillboard> bb = new eBillboard;
  bb->_world = eSRP{eQuat::identity(), ePoint3(1, 0, 0), 2};
  bb->applyTransform(stack);
  // Scale 2 comes from the billboard alone, not 5 * 2; its x offset 1 and the view's -10 are kept.
  EXPECT_FLOAT_EQ(2, stack.top()[0]);
  EXPECT_FLOAT_EQ(1, stack.top()[12]);
  EXPECT_FLOAT_EQ(-10, stack.top()[14]);

  // Back to the view alone before the full-billboard case.
  stack.loadBase();
  bb->_full = 1;
  bb->_local = eSRP{eAxisAngle{{0, 0, 1}, 0x1000}.toQuat(), ePoint3(0, 3, 0), 2};
  stack.rotate(eAxisAngle{{0, 1, 0}, 0x3000}.toQuat());
  bb->applyTransform(stack);
  const eMatrix4& m = stack.topMatrix();
  // Eye-space position kept, size kept, the content's XZ plane faces the viewer.
  EXPECT_NEAR(-10, m[14], 1e-4f);
  EXPECT_NEAR(0.9999f, m[15], 1e-6f);
  const ePoint3 up = m.rotateVector({0, 0, 1});
  EXPECT_NEAR(0, up.x, 1e-5f);
  EXPECT_NEAR(2, up.y, 1e-5f);
  EXPECT_NEAR(0, up.z, 1e-5f);
  // The stack reports the billboard's own scale of 2.
  EXPECT_FLOAT_EQ(2, stack.getScale());
  stack.pop();
}

// The collision box follows the world box of the geometry (the collision
// tree's root box, two units larger than the cube on every side).
TEST(GeometryTest, UpdateRefitsTheCollisionBox) {
  eRef<eTransform> parent = new eTransform;
  // The cube's collision box spans -2 to 3; scaled by 2 it becomes -4 to 6, and moved 10 along x
  // it gives (6,-4,-4) to (16,6,6).
  parent->_local = parent->_world = eSRP{eQuat::identity(), ePoint3(10, 0, 0), 2};
  eRef<egeo::Box> box = new egeo::Box("b", parent, nullptr, {{0, 0, 0}, {1, 1, 1}});
  box->update(nullptr, 1, 0, &parent->_world, true);
  // The update consumes the world-changed flag.
  EXPECT_FALSE(box->hasFlag(NF_WORLD_CHANGED));
  EXPECT_EQ(ePoint3(6, -4, -4), box->getALBox()->getMin());
  EXPECT_EQ(ePoint3(16, 6, 6), box->getALBox()->getMax());
}

// With the double-quote key the box line comes first, on a line of its own.
TEST(GeometryTest, DumpWritesTheBoxLineBeforeTheNodeLine) {
  eRef<eGeometry> geometry = new eGeometry(eString("g"), nullptr, nullptr);
  DebugKeyScope quote('"', 1);
  std::ostringstream os;
  geometry->dump(os, 2);
  std::istringstream in(os.str());
  std::string box, node, rest;
  std::getline(in, box);
  std::getline(in, node);
  // Expects the ampersand line with the box bound, then the node line, and nothing more.
  EXPECT_EQ(box.rfind("  & Geometry", 0), 0u) << box;
  EXPECT_NE(box.find("         - boxBound: "), std::string::npos) << box;
  EXPECT_EQ(node.rfind("  + Node", 0), 0u) << node;
  EXPECT_FALSE(std::getline(in, rest)) << rest;
}

TEST(GeoSetDrawTest, EnvironmentMappingRewritesTheTextureCoordinates) {
  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  // Last argument 0 lays the plane out as in the bare plane above, so its normal points along x.
  eRef<egeo::Plane> plane = new egeo::Plane("p", nullptr, nullptr, 1, 1, false, 1, 0);
  eGeoSet& set = *plane->getGeoSet();
  set._texModes[0] = eGeoSet::TEXCOORD_ENVMAP;
  set.draw(*context, 0);
  // Normal (1, 0, 0) with no rotations: (0.49 + 0.5, 0.5).
  EXPECT_FLOAT_EQ(0.99f, set._texCoords[0]->data[0].x);
  EXPECT_FLOAT_EQ(0.5f, set._texCoords[0]->data[0].y);
}

}  // namespace

namespace {

// Only the ambient colour reaches OpenGL, whatever the node's alpha.
TEST(AmbientLightTest, SetsOnlyTheAmbientColour) {
  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eAmbientLight> light = new eAmbientLight;
  EXPECT_TRUE(light->isInfinite());
  EXPECT_TRUE(light->hasFlag(NF_PASS3));
  EXPECT_EQ(ePoint4(0, 0, 0, 0), light->_diffuse);
  light->_ambient = ePoint4(0.2f, 0.2f, 0.2f, 1);
  light->_specular = ePoint4(1, 1, 1, 1);
  light->setAlpha(0.5f);
  // Diffuse and specular stay zero although specular was set, and ambient alpha stays 1 despite
  // the node alpha of 0.5.
  light->apply(*context, 1);
  float diffuse[4], ambient[4], specular[4];
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
  glGetLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
  glGetLightfv(GL_LIGHT1, GL_SPECULAR, specular);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(0, diffuse[i]);
    EXPECT_FLOAT_EQ(0, specular[i]);
  }
  EXPECT_FLOAT_EQ(0.2f, ambient[0]);
  EXPECT_FLOAT_EQ(1, ambient[3]);

  // The round trip keeps the ambient colour and the debug-pass flag.
  eRef<eAmbientLight> back = eKindCast<eAmbientLight>(loaded(saved(light)));
  ASSERT_NE(nullptr, back.get());
  EXPECT_FLOAT_EQ(0.2f, back->_ambient.y);
  EXPECT_TRUE(back->hasFlag(NF_PASS3));
}

}  // namespace
