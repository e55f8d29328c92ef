/*
 * Draws small scenes into the test window and checks the pass traversal. It covers which nodes
 * each pass enters and under what pass mask, and how debug keys change that. It checks that a
 * mirrored transform leaves the cull face reset, that the dump key traces exactly one frame, that
 * blended quads are drawn after opaque ones, and that debug shapes appear in the observer's view
 * with lighting off. Probe nodes append to the fixture's log as they draw, and DebugKeyScope sets
 * a key for the length of a case.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>

#include "render/DrawContext.h"
#include "render/Environment.h"
#include "render/Material.h"
#include "render/MaterialState.h"
#include "render/Observer.h"
#include "render/TrashManager.h"
#include "geometry_fixtures.h"
#include "scene_support.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/stream_capture.h"

namespace {

// Logs its name and the pass bits of the mask it is drawn under; loads its
// transform as geometry does.
class PassProbe : public eNode {
 public:
  PassProbe(const char* name, eGroup* parent, uint32_t passes, std::string* log)
      : eNode(eString(name), parent), log(log) {
    // The pass mask decides which passes reach the node. NF_NO_VFC keeps it drawn wherever it
    // lies.
    setPassMask(passes);
    _flags |= NF_NO_VFC;
  }
  void innerDraw(eDrawContext& ctx) override {
    *log += std::string(_name.c_str()) + ":" + std::to_string(ctx._passMask >> 28) + " ";
    ctx.loadTransform();
    // Records the cull face that the context holds while pass 1 draws this node, for the mirror
    // test.
    if (ctx._passMask & NF_PASS1) cullFace = ctx._cullFace;
  }
  std::string* log;
  GLenum cullFace = 0;  // in pass 1
};

// Logs every entry with the pass it is entered in.
class PassGroup : public eGroup {
 public:
  PassGroup(const char* name, eGroup* parent, std::string* log) : eGroup(eString(name), parent), log(log) {
    _flags |= NF_NO_VFC;
  }
  void innerDraw(eDrawContext& ctx) override {
    *log += std::string("[") + _name.c_str() + ":" + std::to_string(ctx._passMask >> 28) + "] ";
    eGroup::innerDraw(ctx);
  }
  std::string* log;
};

class SceneDrawPassTest : public SceneTest {
 protected:
  void SetUp() override {
    glwin::begin();
    context = new eDrawContext;
    scene = new eScene;
  }
  void TearDown() override {
    trashManager.beginFrame();
    scene = nullptr;
    SceneTest::TearDown();
  }
  eRef<eDrawContext> context;
  eRef<eScene> scene;
  std::string log;
};

TEST_F(SceneDrawPassTest, PassesDrawEachNodeUnderTheMasksOfItsPasses) {
  // The group holds pass-1 nodes only, so pass 2 never enters it.
  PassGroup* opaque = new PassGroup("g", scene, &log);
  new PassProbe("a", opaque, NF_PASS1, &log);
  PassProbe* disabled = new PassProbe("off", opaque, NF_PASS1, &log);
  disabled->_flags &= ~NF_ENABLED;
  new PassProbe("both", scene, NF_PASS1 | NF_PASS2, &log);
  new PassProbe("light", scene, NF_PASS3, &log);
  new PassProbe("none", scene, 0, &log);

  // Masks: 1 pass 1, 2 pass 2, 4 debug pass, 0 the single traversal.
  const struct {
    const char* keys;
    const char* drawn;
  } cases[] = {
      {"", "[g:1] a:1 both:1 both:2 "},
      {"v", "[g:1] a:1 off:1 both:1 both:2 "},
      {"w", "[g:1] a:1 both:1 both:2 light:4 "},
      {"\"", "[g:0] a:0 both:0 light:0 none:0 "},
      {"\"v", "[g:0] a:0 off:0 both:0 light:0 none:0 "},
  };
  // 'v' also draws the disabled node. 'w' adds the debug pass, which draws the pass-3 node. '"'
  // switches to one traversal that enters every node, even the one with no pass bits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string keys = c.keys;
    DebugKeyScope v('v', keys.find('v') != std::string::npos);
    DebugKeyScope w('w', keys.find('w') != std::string::npos);
    DebugKeyScope single('"', keys.find('"') != std::string::npos);
    log.clear();
    scene->draw(*context, nullptr);
    EXPECT_EQ(log, c.drawn);
    // Every draw must pop what it pushed, leaving the transform stack at its base.
    EXPECT_TRUE(context->_stack.atBase());
  }
}

TEST_F(SceneDrawPassTest, TheCullFaceIsBackAfterAFrameEndingInAMirroredNode) {
  eTransform* mirror = new eTransform(eString("mirror"), scene);
  mirror->_local.scale = -1;
  mirror->_flags |= NF_NO_VFC;
  const eSRP root = eSRP::identity();
  // Updating from the identity root gives the mirror a negative world scale before it is drawn.
  mirror->update(nullptr, 0, 0, &root, true);
  PassProbe* last = new PassProbe("last", mirror, NF_PASS1 | NF_PASS3, &log);
  // Runs once without and once with the debug pass. With it, the probe's NF_PASS3 bit makes the
  // mirrored node also the last one drawn.
  for (const char* keys : {"", "w"}) {
    DebugKeyScope debugPass('w', *keys ? 1 : 0);
    scene->draw(*context, nullptr);
    EXPECT_EQ(last->cullFace, GLenum(GL_FRONT)) << "the mirrored node drew with front faces culled";
    // After the frame, both the context's record and the GL state are back to GL_BACK.
    EXPECT_EQ(context->_cullFace, GLenum(GL_BACK));
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GL_BACK);
  }
}

TEST_F(SceneDrawPassTest, TheDumpKeyWritesOneFrameOfTheTraversal) {
  eEnvironment* env = new eEnvironment(eString("env"), scene);
  eTransform* t = new eTransform(eString("t"), env);
  env->_flags |= NF_NO_VFC;
  t->_flags |= NF_NO_VFC;
  new PassProbe("a", t, NF_PASS1, &log);
  const std::string separator = "// " + std::string(77, '-') + " // \n";
  // The '^' key asks for a dump, and after one frame it is off again, as checked below.
  DebugKeyScope trace('^', 3);
  {
    StreamCapture dump(std::clog);
    scene->draw(*context, nullptr);
    // Each pass begins with a separator and its number, and each outerDraw line is indented two
    // spaces per depth. Pass 2 enters only the root, because env and t hold just a pass-1 node.
    EXPECT_EQ(dump.text(), separator + "pass#1\n" +
                               "eTransform::outerDraw(): \"Scene Root\"\n"
                               "  eEnvironment::outerDraw(): \"env\", fog: 0, 0 lights.\n"
                               "    eTransform::outerDraw(): \"t\"\n" +
                               separator + "pass#2\n" + "eTransform::outerDraw(): \"Scene Root\"\n" + separator +
                               "and after all we are only ordinary men...\n");
  }
  EXPECT_FALSE(isDebugKeyOn('^'));
  StreamCapture dump(std::clog);
  scene->draw(*context, nullptr);
  EXPECT_EQ(dump.text(), "");
  // The probe drew once in each of the two frames, whether or not the dump ran.
  EXPECT_EQ(log, "a:1 a:1 ");
}

// A quad filling the middle of the window at depth z, in the colour of its
// vertices; its material's blending puts it in pass 1 or 2.
eTriMesh* quad(eGroup* parent, const ePoint4& colour, float z) {
  eRef<eMaterial> m = new eMaterial(nullptr);
  m->_state = new eMaterialState;
  m->setMapCount(1);
  // Alpha below 1 turns on blending, which moves the mesh to pass 2.
  if (colour.w < 1) m->_flags = eMaterial::TM_BLEND << 1;
  eTriMesh* mesh = geotest::colouredQuad("quad", parent, m, 0.5f, ePoint3(0, 0, z), colour);
  mesh->_flags |= NF_NO_VFC;
  return mesh;
}

TEST_F(SceneDrawPassTest, TransparentNodesBlendOverOpaqueOnesWhateverTheirOrder) {
  for (const bool blueFirst : {false, true}) {
    SCOPED_TRACE(blueFirst ? "blue first" : "red first");
    glwin::begin();
    scene->detachAll();
    const ePoint4 red(1, 0, 0, 1), blue(0, 0, 1, 0.5f);
    // Without an observer the window shows clip space: smaller z is nearer.
    quad(scene, blueFirst ? blue : red, blueFirst ? -0.5f : 0.5f);
    quad(scene, blueFirst ? red : blue, blueFirst ? 0.5f : -0.5f);
    scene->draw(*context, nullptr);
    const uint32_t mixed = glwin::centre();
    // Red and blue near 0x80 with no green means the half-transparent blue was blended over red.
    // That needs red drawn first, even in the order where red is attached second.
    EXPECT_NEAR(int(mixed >> 16), 0x80, 1);
    EXPECT_EQ(int(mixed >> 8 & 0xFF), 0);
    EXPECT_NEAR(int(mixed & 0xFF), 0x80, 1);
  }
}

// Lighting left on by the scene's last node.
class LightingProbe : public eNode {
 public:
  explicit LightingProbe(eGroup* parent) : eNode(eString("lit"), parent) {
    setPassMask(NF_PASS2);
    _flags |= NF_NO_VFC;
  }
  // Enables lighting in pass 2 and leaves it on.
  void innerDraw(eDrawContext&) override { glEnable(GL_LIGHTING); }
};

TEST_F(SceneDrawPassTest, DebugShapesDrawInTheViewAfterThePassesUnlit) {
  DebugKeyScope trashMode('z', 1);
  eRef<eObserver> observer = new eObserver(ePoint3(0, -100, 0), 0);
  // A node moved off the origin leaves its matrix loaded.
  eTransform* moved = new eTransform(eString("moved"), scene);
  moved->_local.position = ePoint3(-1000, 0, 0);
  moved->_flags |= NF_NO_VFC;
  new LightingProbe(moved);
  eRef<eTrashBox> box = new eTrashBox;
  box->_box = eBox3{{10, 0, -10}, {30, 0, 10}};  // right of the line of sight
  box->_colour = ePoint3(0, 1, 0);
  trashManager.beginFrame();
  trashManager.add(box);
  scene->draw(*context, observer);
  // Lighting left on by the probe is off once the debug shapes are drawn.
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  const glwin::Bounds b = glwin::litBounds();
  ASSERT_LE(b.x0, b.x1);
  // The box shows right of centre, clear of the edge and centred vertically, so it was drawn in
  // the observer's view and not under the moved node's matrix. The pure green pixel shows it was
  // unlit.
  EXPECT_GT(b.x0, glwin::kSize / 2);
  EXPECT_LT(b.x1, glwin::kSize - 1);
  EXPECT_EQ(b.y0 + b.y1, glwin::kSize - 1) << "centred vertically";
  EXPECT_EQ(glwin::pixel(b.x0, glwin::kSize / 2), 0x00FF00u);
}

}  // namespace
