/*
 * Tests the world-space grouping of unlit meshes. eCreateWSGroups and createWSGroups move
 * qualifying meshes into an eWSGroup named "#ws", and setupWSGroups puts a pass-1 and a pass-2
 * eWSGroupCtrl into the scene. While drawing, a group only registers itself; the pass-1 controller
 * then collects the registered meshes into lists ordered by wsSortKey and draws them, and runs of
 * one material bind each pass once. Drawing results are checked by reading pixels from the GL test
 * window, and death tests check that overflowing the group or mesh buffers exits with an error.
 */
#include <gtest/gtest.h>

#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/Modifier.h"
#include "scene/ProcGeo.h"
#include "scene/WSGroup.h"
#include "scene/prepare.h"
#include "core/lang/Cloner.h"
#include "geometry_fixtures.h"
#include "scene_draw_support.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// Builds a material from a null texture with a fresh state. Its lighting flag decides whether its
// meshes may be grouped, and maps sets the map count that the multi-map draw tests need.
eMaterial* material(bool lit, int32_t maps = 0) {
  eMaterial* m = new eMaterial(nullptr);
  m->_state = new eMaterialState;
  m->_state->setLighting(lit);
  m->setMapCount(maps);
  return m;
}

// Small plane mesh attached to parent. An alpha below 1 can keep it out of a group: the first test
// expects 0.999 still to qualify but 0.99 not.
eTriMesh* wsMesh(const char* name, eGroup* parent, eMaterial* m, float alpha = 1) {
  eTriMesh* t = new egeo::Plane(eString(name), parent, m, 0.5f, 0.5f, false, 1, 2);
  t->setAlpha(alpha);
  return t;
}

// Child names of g in tree order, compared against the expected layout after grouping.
std::vector<std::string> wsNames(eGroup* g) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < g->childCount(); ++i) out.push_back(g->childAt(i)->getName().c_str());
  return out;
}

using WSGroupTest = SceneTest;

// Only unlit, opaque-enough direct children of g move: a, b (alpha 0.999) and c. The lit mesh, the
// mesh with alpha 0.99, the mesh under a transform and the mesh under the half-transparent group
// all stay where they are.
TEST_F(WSGroupTest, UnlitWorldSpaceMeshesMoveIntoOneGroup) {
  eRef<eScene> scene = new eScene;
  eGroup* g = new eGroup(eString("g"), scene);
  eRef<eMaterial> unlit = material(false), lit = material(true);
  wsMesh("a", g, unlit);
  wsMesh("lit", g, lit);
  wsMesh("b", g, unlit, 0.999f);
  wsMesh("faded", g, unlit, 0.99f);
  wsMesh("c", g, unlit);
  eTransform* t = new eTransform(eString("t"), g);
  wsMesh("placed", t, unlit);
  eGroup* half = new eGroup(eString("half"), scene);
  half->setAlpha(0.5f);
  wsMesh("ghost", half, unlit);

  // One traversal with the visitor is expected to make one group and move three meshes.
  eCreateWSGroups create;
  scene->traverse(&create);
  EXPECT_EQ(create.groupsMade, 1);
  EXPECT_EQ(create.meshesMoved, 3);
  // The new group is appended after the remaining children, so it sits at index 3.
  EXPECT_EQ(wsNames(g), (std::vector<std::string>{"lit", "faded", "t", "#ws"}));
  eWSGroup* ws = eKindCast<eWSGroup>(g->childAt(3));
  ASSERT_TRUE(ws);
  EXPECT_EQ(wsNames(ws), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(t->childCount(), 1);
  EXPECT_EQ(half->childCount(), 1);

  // The groups stay in pass 1 whatever their meshes; nothing moves twice.
  EXPECT_EQ(ws->getFlags() & NF_PASS_MASK, NF_PASS1);
  // A second grouping run over the same scene makes no groups, and cloning an eWSGroup yields
  // nullptr.
  createWSGroups(scene);
  EXPECT_EQ(wsGroupCount, 0);
  eCloner cloner(0);
  EXPECT_EQ(ws->clone(cloner), nullptr);
}

// Starts with five plain nodes, then $ShadowManager (index 5), then last. With no groups,
// setupWSGroups adds nothing. After g is appended and grouped, the pass-2 controller goes to index
// 0 and the pass-1 controller goes just before $ShadowManager, which therefore moves from 5 to 7,
// giving 10 children in all.
TEST_F(WSGroupTest, ControllersGoBeforeTheShadowManagerAndFirst) {
  eRef<eScene> scene = new eScene;
  for (int i = 0; i < 5; ++i) new eNode(eString("n"), scene);
  new eNode(eString("$ShadowManager"), scene);
  new eNode(eString("last"), scene);

  createWSGroups(scene);  // nothing qualifies
  setupWSGroups();
  EXPECT_EQ(scene->childCount(), 7);

  eGroup* g = new eGroup(eString("g"), scene);
  wsMesh("m", g, material(false));
  createWSGroups(scene);
  ASSERT_EQ(wsGroupCount, 1);
  setupWSGroups();
  ASSERT_EQ(scene->childCount(), 10);
  eWSGroupCtrl* second = eKindCast<eWSGroupCtrl>(scene->childAt(0));
  eWSGroupCtrl* first = eKindCast<eWSGroupCtrl>(scene->childAt(6));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->getFlags() & NF_PASS_MASK, NF_PASS1);
  EXPECT_EQ(second->getFlags() & NF_PASS_MASK, NF_PASS2);
  EXPECT_EQ(first->getFlags() & NF_UPDATED, 0u);
  EXPECT_STREQ(scene->childAt(7)->getName().c_str(), "$ShadowManager");
}

// Traces wsSortKey. With one texture whose bitmap name is 0x2005, only the low 13 bits (5) enter
// the key, at bit 4, and bit 30 is set. A water surface clears bit 30, alpha test adds 4, and the
// additive mode (stored shifted left by one in the flags) adds 2.
TEST(WSSortKeyTest, WaterTexturesAlphaTestAndMode) {
  eRef<eBitmap> b1 = new eBitmap, b2 = new eBitmap;
  b1->_glName = 0x2005;  // only the low 13 bits count
  b2->_glName = 3;
  eRef<eMaterial> m = new eMaterial(new eTexture(b1));
  EXPECT_EQ(wsSortKey(m), 1 << 30 | 5 << 4);
  m->_flags = eMaterial::ALPHA_TEST | eMaterial::TM_ADDITIVE << 1;
  m->_surface.pp = PP_WATER;
  EXPECT_EQ(wsSortKey(m), 5 << 4 | 4 | 2);
  // With a second texture, the first bitmap (5) moves up to bit 17 and the second (3) takes bit 4.
  // The surface is still water, so bit 30 stays clear.
  m->addTexture(new eTexture(b2));
  m->_flags = 0;
  EXPECT_EQ(wsSortKey(m), 5 << 17 | 3 << 4);
  // On a plain surface bit 30 returns. A second map whose bitmap is null adds nothing to the low
  // field.
  m->_surface.pp = 0;
  m->addTexture(nullptr);
  m->_maps[1]->_bitmap = nullptr;
  EXPECT_EQ(wsSortKey(m), 1 << 30 | 5 << 17);
}

using WSDrawTest = SceneDrawTest;

// The mesh colour comes from the emissive and diffuse set to green, so a lit centre pixel proves
// the pass-1 controller drew list 1. A controller is expected to classify itself as intersecting
// the frustum.
TEST_F(WSDrawTest, GroupsRegisterAndControllersDrawTheirLists) {
  eGroup* g = new eGroup(eString("g"), scene);
  eRef<eMaterial> m = material(false, 1);
  m->_state->_emissive = m->_state->_diffuse = ePoint4(0, 1, 0, 1);
  wsMesh("m", g, m);
  wsMesh("hidden", g, m)->setHidden(true);
  createWSGroups(scene);
  eWSGroup* ws = eKindCast<eWSGroup>(g->childAt(0));
  ASSERT_TRUE(ws);
  prepareForDrawing(scene);
  eRef<eWSGroupCtrl> first = new eWSGroupCtrl(NF_PASS1);
  eRef<eWSGroupCtrl> second = new eWSGroupCtrl(NF_PASS2);
  EXPECT_EQ(first->frustumTest(*context), VF_ISECT);

  // In pass 1 the group is classified as fully inside the view and only registers itself.
  context->_passMask = NF_PASS1;
  ws->innerDraw(*context);
  EXPECT_EQ(ws->_frameClass, VF_INSIDE);
  EXPECT_EQ(wsRegisteredGroupCount(), 1);
  EXPECT_EQ(glwin::litPixels(), 0) << "a registered group draws nothing itself";
  // The pass-1 controller empties the registry and list 1 while drawing; the pass-2 controller
  // then leaves list 2 empty.
  first->innerDraw(*context);
  EXPECT_EQ(wsRegisteredGroupCount(), 0);
  EXPECT_EQ(wsListCount(1), 0);
  EXPECT_EQ(glwin::centre(), 0x00FF00u);
  second->innerDraw(*context);
  EXPECT_EQ(wsListCount(2), 0);

  // With 'R' the group draws its meshes in tree order and registers nothing.
  glwin::begin();
  // Debug key 'R' is held for the rest of the test, so the group's innerDraw draws directly
  // instead of registering.
  DebugKeyScope tree('R', 1);
  context->invalidateTexture();
  ws->innerDraw(*context);
  EXPECT_EQ(wsRegisteredGroupCount(), 0);
  EXPECT_EQ(glwin::centre(), 0x00FF00u);
}

// The mesh's static bound sphere has radius -1, which counts as nothing to show. Collecting under
// a VF_ISECT frustum therefore adds it to no list, and the context's frustum class is expected to
// be VF_ISECT again afterwards.
TEST_F(WSDrawTest, OutOfViewMeshesAreNotCollected) {
  eGroup* g = new eGroup(eString("g"), scene);
  eTriMesh* m = wsMesh("m", g, material(false));
  createWSGroups(scene);
  eWSGroup* ws = eKindCast<eWSGroup>(g->childAt(0));
  context->_frustumClass = VF_ISECT;
  ws->innerDraw(*context);
  m->setBoundSphere(eSphere{{0, 0, 0}, -1});  // nothing to show
  m->setStaticBound(true);
  collectWSMeshes(*context);
  EXPECT_EQ(wsListCount(1), 0);
  EXPECT_EQ(context->_frustumClass, VF_ISECT);
}

// A group built directly, as a file load would build it, may hold a plain node and a mesh without
// a geo set. Collecting puts only the mesh into list 1, and drawing empties the list without
// lighting any pixel.
TEST_F(WSDrawTest, GroupsFromFilesMayHoldAnything) {
  eRef<eWSGroup> ws = new eWSGroup;
  new eNode(eString("plain"), ws);
  eTriMesh* bare = new eTriMesh(eString("bare"), ws, nullptr, eBox3{{0, 0, 0}, {1, 1, 1}});
  bare->releaseGeoSet();
  context->_passMask = NF_PASS1;
  ws->innerDraw(*context);
  collectWSMeshes(*context);
  EXPECT_EQ(wsListCount(1), 1);
  drawWSMeshes(*context, 1);
  EXPECT_EQ(wsListCount(1), 0);
  EXPECT_EQ(glwin::litPixels(), 0);
}

// A quarter-size plane moved along x, in the colour of its vertices.
eTriMesh* wsQuad(const char* name, eGroup* parent, eMaterial* m, float x, const ePoint4& colour) {
  return geotest::colouredQuad(name, parent, m, 0.25f, ePoint3(x, 0, 0), colour);
}

// Vertex colours used to tell which quad was drawn at a sampled pixel.
const ePoint4 kGreen(0, 1, 0, 1), kRed(1, 0, 0, 1), kBlue(0, 0, 1, 1);
// Pixel coordinates of the left quad, the centre and the right quad; kMiddle also serves as the
// row.
constexpr int kLeft = 16, kMiddle = 32, kRight = 48;

// Registers the world-space groups of the parent, then collects and draws
// list 1 as the pass-1 controller does.
void drawFirstPass(eDrawContext& context, eGroup* parent) {
  // Only direct eWSGroup children are drawn, so the groups must already sit under parent, as
  // createWSGroups leaves them.
  context._passMask = NF_PASS1;
  for (int32_t i = 0; i < parent->childCount(); ++i)
    if (eWSGroup* ws = eKindCast<eWSGroup>(parent->childAt(i))) ws->innerDraw(context);
  eRef<eWSGroupCtrl> first = new eWSGroupCtrl(NF_PASS1);
  first->innerDraw(context);
}

// The left quad sits in a group while the right quad is unattached, and its display list directly
// follows the left one's. Pass 1 must light only the left quad, so drawing the left material's
// passes never reaches the neighbouring list.
TEST_F(WSDrawTest, PassesPastTheSetsOwnDrawNothingOfTheNextSet) {
  // Two maps on a set with one list, and five maps, more than a set has modes.
  for (int32_t maps : {2, 5}) {
    glwin::begin();
    context = new eDrawContext;  // its cache names the materials of the last round
    context->_frustumClass = VF_INSIDE;
    eGroup* g = new eGroup(eString("g"), scene);
    eTriMesh* left = wsQuad("left", g, material(false, maps), -0.5f, kGreen);
    eRef<eTriMesh> right = wsQuad("right", nullptr, material(false, 1), 0.5f, kRed);
    createWSGroups(g);
    prepareForDrawing(g);
    prepareForDrawing(right);
    ASSERT_EQ(right->getGeoSet()->_listBase, left->getGeoSet()->_listBase + 1) << "the lists are neighbours";
    drawFirstPass(*context, g);
    EXPECT_EQ(glwin::pixel(kLeft, kMiddle), 0x00FF00u) << maps;
    EXPECT_EQ(glwin::pixel(kRight, kMiddle), 0u) << maps;
    // Removing g from the scene keeps the next round from drawing this round's quads.
    g->detachFromParent();
  }
}

// Equal keys draw in the order of the meshes' addresses: with the depth
// test the first of two meshes in one place is the one seen.
TEST_F(WSDrawTest, EqualKeysDrawInAddressOrder) {
  eRef<eMaterial> m = material(false, 1);
  eRef<eTriMesh> a = wsQuad("a", nullptr, m, 0, kGreen);
  eRef<eTriMesh> b = wsQuad("b", nullptr, m, 0, kRed);
  // The higher address is attached first, so tree order disagrees with address order and the
  // centre colour shows which order was used.
  eTriMesh* low = a.get() < b.get() ? a.get() : b.get();
  eTriMesh* high = low == a.get() ? b.get() : a.get();
  eGroup* g = new eGroup(eString("g"), scene);
  g->attachChild(high, -1);  // tree order is the other way round
  g->attachChild(low, -1);
  createWSGroups(g);
  prepareForDrawing(g);
  drawFirstPass(*context, g);
  EXPECT_EQ(glwin::centre(), low == a.get() ? 0x00FF00u : 0xFF0000u);
}

// Hidden meshes ("invisible" textures) stay out of the batches unless the
// debug key 'O' is on.
TEST_F(WSDrawTest, HiddenMeshesAreBatchedOnlyWithTheDebugKey) {
  eGroup* g = new eGroup(eString("g"), scene);
  eRef<eMaterial> m = material(false, 1);
  wsQuad("shown", g, m, -0.5f, kGreen);
  wsQuad("hidden", g, m, 0.5f, kRed)->setHidden(true);
  createWSGroups(g);
  prepareForDrawing(g);
  drawFirstPass(*context, g);
  EXPECT_EQ(glwin::pixel(kLeft, kMiddle), 0x00FF00u);
  EXPECT_EQ(glwin::pixel(kRight, kMiddle), 0u);

  glwin::begin();
  // With 'O' on for the rest of the test, the hidden red quad is batched as well.
  DebugKeyScope all('O', 1);
  drawFirstPass(*context, g);
  EXPECT_EQ(glwin::pixel(kRight, kMiddle), 0xFF0000u);
}

// Counts how often it is applied to its set.
class ApplyCounter : public eModifier {
 public:
  void apply(eGeoSet*) override { ++applies; }
  int32_t applies = 0;
};

// Meshes of one multi-map material after each other are one run: each pass
// is bound once for the whole run. A modified set in the run is updated once
// and drawn from its arrays.
TEST_F(WSDrawTest, RunsOfOneMultiMapMaterialBindEachPassOnce) {
  eRef<eMaterial> shared = material(false, 2);
  eRef<eMaterial> twin = material(false, 2);  // the same key, another material
  // When both quads share one material they form one run, and the two passes bind 2 times. twin
  // has the same key but is a distinct material, so the quads make two runs and 4 binds.
  const struct {
    eMaterial* second;
    int32_t binds;
  } cases[] = {{shared, 2}, {twin, 4}};
  for (const auto& c : cases) {
    glwin::begin();
    context = new eDrawContext;
    context->_frustumClass = VF_INSIDE;
    eGroup* g = new eGroup(eString("g"), scene);
    wsQuad("plain", g, shared, -0.5f, kGreen);
    eTriMesh* modified = wsQuad("modified", g, c.second, 0.5f, kBlue);
    createWSGroups(g);
    prepareForDrawing(g);
    eRef<ApplyCounter> modifier = new ApplyCounter;
    // The modifier puts the right quad's set on the modified path, where the test expects one
    // apply per draw.
    modified->getGeoSet()->setModifier(modifier);
    const int32_t before = context->_materialCalls;  // building the lists binds too
    drawFirstPass(*context, g);
    EXPECT_EQ(context->_materialCalls - before, c.binds) << c.binds;
    EXPECT_EQ(modifier->applies, 1) << c.binds;
    EXPECT_EQ(glwin::pixel(kLeft, kMiddle), 0x00FF00u) << c.binds;
    EXPECT_EQ(glwin::pixel(kRight, kMiddle), 0x0000FFu) << c.binds;
    g->detachFromParent();
  }
}

using WSGroupDeathTest = SceneTest;

// Registering one group past WS_MAX_GROUPS, or adding one mesh past WS_MAX_MESHES, exits with code
// 1 and an error naming the buffer. Each child process redirects stdout to stderr, because
// EXPECT_EXIT matches stderr.
TEST_F(WSGroupDeathTest, FullBuffersAreFatal) {
  eRef<eWSGroup> ws = new eWSGroup;
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        for (int i = 0; i <= WS_MAX_GROUPS; ++i) registerWSGroup(ws);
      },
      ::testing::ExitedWithCode(1), "Error\\[WSGroup\\(204\\)\\]: WSGroup buffer overrun.");
  eRef<eTriMesh> one = wsMesh("one", nullptr, material(false));
  eRef<eMaterial> blend = material(false);
  blend->_flags = eMaterial::TM_BLEND << 1;
  // A plain unlit mesh overflows list DP1, while a mesh whose material is in blend mode overflows
  // DP2.
  eRef<eTriMesh> two = wsMesh("two", nullptr, blend);
  const struct {
    eTriMesh* mesh;
    const char* text;
  } cases[] = {{one, "Error\\[WSGroup\\(267\\)\\]: WS mesh buffer DP1 overrun."},
               {two, "Error\\[WSGroup\\(273\\)\\]: WS mesh buffer DP2 overrun."}};
  for (const auto& c : cases)
    EXPECT_EXIT(
        {
          stdoutToStderr();
          errno = 0;
          for (int i = 0; i <= WS_MAX_MESHES; ++i) addWSMesh(c.mesh);
        },
        ::testing::ExitedWithCode(1), c.text);
}

}  // namespace
