/*
 * Checks how the draw context caches OpenGL material, blend, depth-write, texture and lighting
 * state, then tests eMaterial and eMaterialState on their own. The fixture gives each test a fresh
 * window and a context that makes itself the global one. Its helpers read blend and depth-write
 * state back from OpenGL and build materials with chosen flags and map counts. Tests switch
 * materials or states through setMaterial and setMaterialState, then query OpenGL to see what was
 * sent and what was skipped as unchanged. A placement-new Slot reuses one address for a dead
 * object and its successor, which checks that the cache forgets objects that die.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "render/DrawContext.h"
#include "render/Material.h"
#include "scene/DebugKeys.h"

#include <new>
#include <sstream>
#include "tests/support/gl/GlWindow.h"

namespace {

class DrawContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    context = new eDrawContext;
  }

  GLint blendDst() {
    GLint v = 0;
    glGetIntegerv(GL_BLEND_DST, &v);
    return v;
  }
  bool depthMask() {
    GLboolean v = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &v);
    return v == GL_TRUE;
  }
  // The material has no texture and setMapCount pads with null maps, so these materials draw
  // untextured unless a test puts textures in.
  eRef<eMaterial> material(uint8_t flags, int32_t maps) {
    eRef<eMaterial> m = new eMaterial(nullptr);
    m->_flags = flags;
    m->setMapCount(maps);
    return m;
  }

  eRef<eDrawContext> context;
};

// Creating a context makes it theDrawContext, and dropping the last reference to it clears the
// global.
TEST_F(DrawContextTest, IsTheGlobalContextWhileItLives) {
  EXPECT_EQ(context.get(), theDrawContext);
  context = nullptr;
  EXPECT_EQ(nullptr, theDrawContext);
}

// The second request with the same material and map counts in _materialCalls but not in
// _materialChanges.
TEST_F(DrawContextTest, RepeatedRequestCountsButChangesNothing) {
  eRef<eMaterial> m = material(eMaterial::TWO_SIDED, 1);
  context->setMaterial(m, 0);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  // A change made behind the context's back stays: the request is not re-sent.
  glEnable(GL_CULL_FACE);
  context->setMaterial(m, 0);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(2, context->_materialCalls);
  EXPECT_EQ(1, context->_materialChanges);
}

// On map 1 of a two-map alpha-tested material, the alpha test goes off and standard alpha blending
// comes on, with depth writes off.
TEST_F(DrawContextTest, SecondMapOfAnOpaqueMaterialBlendsWithoutAlphaTest) {
  eRef<eMaterial> m = material(eMaterial::ALPHA_TEST, 2);
  m->_alphaRef = 0.5f;
  context->setMaterial(m, 0);
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  context->setMaterial(m, 1);
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, blendDst());
  EXPECT_FALSE(depthMask());
}

TEST_F(DrawContextTest, BlendedToAdditiveChangesOnlyTheBlendFunction) {
  // Transparency modes are stored in _flags shifted left by one bit.
  eRef<eMaterial> blended = material(eMaterial::TM_BLEND << 1, 1);
  eRef<eMaterial> additive = material(eMaterial::TM_ADDITIVE << 1, 1);
  context->setMaterial(blended, 0);
  context->setMaterial(additive, 0);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  // A destination factor of GL_ONE adds the source to what is already in the framebuffer.
  EXPECT_EQ(GL_ONE, blendDst());
  EXPECT_FALSE(depthMask());
}

TEST_F(DrawContextTest, BackToOpaqueRestoresTheOpaqueDepthWrite) {
  eRef<eMaterial> blended = material(eMaterial::TM_BLEND << 1, 1);
  eRef<eMaterial> opaque = material(0, 1);
  // opaqueDepthWrite is global; both values are tried, and it is set back to true after the loop
  // so other tests see the default.
  for (bool write : {true, false}) {
    opaqueDepthWrite = write;
    context->setMaterial(blended, 0);
    context->setMaterial(opaque, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(write, depthMask());
  }
  opaqueDepthWrite = true;
}

TEST_F(DrawContextTest, NullMaterialAndMissingMapsDrawUntextured) {
  eRef<eMaterial> m = material(0, 1);
  context->setMaterial(m, 0);  // a null map
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  context->setMaterial(nullptr, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // Binding no material also clears the cached material state.
  EXPECT_EQ(nullptr, context->_materialState);
}

TEST_F(DrawContextTest, MaterialStateSendsSpecularAndShininess) {
  eRef<eMaterial> m = material(0, 1);
  m->_state = new eMaterialState;
  m->_state->_specular = ePoint4(0.25f, 0.5f, 0.75f, 1);
  m->_state->_shininess = 12;
  // The state's specular colour and shininess are sent for the front face; the green channel of
  // 0.5 and the shininess of 12 are read back.
  context->setMaterial(m, 0);
  float specular[4] = {}, shininess = 0;
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_FLOAT_EQ(0.5f, specular[1]);
  EXPECT_FLOAT_EQ(12, shininess);
  EXPECT_TRUE(context->isLit());
}

// A state that turns the lights off takes the scene's ambient light away
// with them; one that turns them on sends it.
TEST_F(DrawContextTest, TheLightingSwitchSendsTheAmbientOrNone) {
  // With two infinite lights in use, light 1 is switched with the state while light 2 must stay
  // off.
  infiniteLightsInUse = 2;
  context->setAmbient(ePoint4(0.25f, 0.5f, 0.75f, 1));
  eRef<eMaterialState> lit = new eMaterialState, unlit = new eMaterialState;
  unlit->_lit = false;
  const struct {
    eMaterialState* state;
    ePoint4 ambient;
    bool lights;
  } steps[] = {{lit, {0.25f, 0.5f, 0.75f, 1}, true}, {unlit, {0, 0, 0, 0}, false},
               {lit, {0.25f, 0.5f, 0.75f, 1}, true}, {nullptr, {0, 0, 0, 1}, false}};
  for (const auto& step : steps) {
    context->setMaterialState(step.state);
    ePoint4 ambient;
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, &ambient.x);
    EXPECT_EQ(step.ambient, ambient) << (step.state ? step.state->_lit : -1);
    EXPECT_EQ(step.lights, glIsEnabled(GL_LIGHT1) == GL_TRUE);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2)) << "only the lights in use";
  }
  // The global light count goes back to 0 for later tests.
  infiniteLightsInUse = 0;
}

// Storage for one object at a time: what dies in it leaves the address to the
// next, as a freed scene's slots go to the next scene's objects.
template <class T>
class Slot {
 public:
  template <class... Args>
  T* make(Args... args) {
    T* object = new (_bytes) T(args...);
    object->addRef();
    return object;
  }
  // The object's own destructor, without giving the storage back.
  void kill(T* object) { object->~T(); }

 private:
  // The buffer is aligned and sized for one T, so every make in a slot lands at the same address.
  alignas(T) unsigned char _bytes[sizeof(T)];
};

eRef<eBitmap> filledWith(uint32_t colour) {
  // A 4×4 RGBA bitmap of one colour; its _glName is compared with the bound texture below.
  eRef<eBitmap> b = new eBitmap(4, 4, eBitmap::RGBA8);
  b->clear(colour);
  return b;
}

GLint boundTexture() {
  GLint name = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  return name;
}

// The cache holds no object alive: one that dies is forgotten, so the next
// request reads nothing of it (AddressSanitizer watches) and a new object at
// its address is sent in full.
TEST_F(DrawContextTest, AnObjectThatDiesIsForgottenAndItsSuccessorIsSent) {
  eRef<eBitmap> red = filledWith(0xFF0000FF), blue = filledWith(0xFFFF0000);
  {
    Slot<eTexture> slot;
    eRef<eMaterial> m = new eMaterial(nullptr);
    m->_maps.append(slot.make(red.get()));
    context->setMaterial(m, 0);
    EXPECT_EQ(GLint(red->_glName), boundTexture());
    eTexture* old = m->_maps[0].get();
    // The map is cleared before kill, so the material holds no pointer to the destroyed texture.
    m->_maps[0] = nullptr;
    slot.kill(old);
    eTexture* successor = slot.make(blue.get());
    // This is an ASSERT because the rest of the block tests nothing unless the successor really
    // has the old address.
    ASSERT_EQ(old, successor);
    m->_maps[0] = successor;
    context->setMaterial(nullptr, 0);  // the bound texture stays bound
    context->setMaterial(m, 0);
    EXPECT_EQ(GLint(blue->_glName), boundTexture()) << "the new texture is bound";
    // The material is released before the texture is destroyed, so nothing still refers to the
    // texture.
    m = nullptr;
    slot.kill(successor);
  }
  {
    // A material that dies and one made in its place with other flags.
    Slot<eMaterial> slot;
    eMaterial* twoSided = slot.make(nullptr);
    twoSided->_flags = eMaterial::TWO_SIDED;
    context->setMaterial(twoSided, 0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    slot.kill(twoSided);
    glEnable(GL_CULL_FACE);  // as another context user might leave it
    eMaterial* blended = slot.make(nullptr);
    blended->_flags = eMaterial::TM_BLEND << 1;
    ASSERT_EQ(twoSided, blended);
    // This is the same address as the dead two-sided material; had the context still taken it for
    // that one, it would send nothing and blending would stay off.
    context->setMaterial(blended, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the new material is sent";
    slot.kill(blended);
  }
  {
    // A lit state dies; the unlit one in its place turns the lights off.
    infiniteLightsInUse = 1;
    Slot<eMaterialState> slot;
    eMaterialState* lit = slot.make();
    context->setMaterialState(lit);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    slot.kill(lit);
    EXPECT_TRUE(context->isLit()) << "the switch as OpenGL has it";
    eMaterialState* unlit = slot.make();
    unlit->_lit = false;
    unlit->_shininess = 7;
    ASSERT_EQ(lit, unlit);
    // The unlit state turns light 0 off, and its shininess of 7 reaches OpenGL too, which shows
    // the state was sent in full.
    context->setMaterialState(unlit);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    float shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(7, shininess);
    // Dead again: even no state at all is sent in full.
    slot.kill(unlit);
    // Shininess 3 is set directly, so reading 0 after setMaterialState(nullptr) shows the null
    // state was sent rather than skipped.
    glMaterialf(GL_FRONT, GL_SHININESS, 3);
    context->setMaterialState(nullptr);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(0, shininess);
    infiniteLightsInUse = 0;
  }
}

// setMapCount(2) cuts three maps to two; setMapCount(4) pads with null maps and keeps the existing
// first map.
TEST(MaterialTest, SetMapCountCutsOrPads) {
  eRef<eMaterial> m = new eMaterial(new eTexture);
  m->addTexture(new eTexture);
  m->addTexture(new eTexture);
  m->setMapCount(2);
  EXPECT_EQ(2, m->getMapCount());
  m->setMapCount(4);
  EXPECT_EQ(4, m->getMapCount());
  EXPECT_EQ(nullptr, m->_maps[3].get());
  EXPECT_NE(nullptr, m->_maps[0].get());
}

TEST(MaterialTest, CopySharesTexturesAndState) {
  eRef<eMaterial> m = new eMaterial(new eTexture);
  m->_state = new eMaterialState;
  const int32_t live = Material::IC;
  // Copy-constructing a material shares the original's texture and state pointers.
  eRef<eMaterial> copy = new eMaterial(*m);
  EXPECT_EQ(live + 1, Material::IC);
  EXPECT_EQ(m->_maps[0].get(), copy->_maps[0].get());
  EXPECT_EQ(m->_state.get(), copy->_state.get());
}

// equals ignores ambient and diffuse, ignores shininess while the specular colour is black (a red
// of 0.00005 still counts as black), and treats a change of the lit switch or the emission alpha
// as a difference.
TEST(MaterialStateTest, Equality) {
  struct Case {
    const char* name;
    void (*change)(eMaterialState&);
    bool equal;
  } cases[] = {
      {"defaults", [](eMaterialState&) {}, true},
      {"ambient and diffuse ignored",
       [](eMaterialState& s) {
         s._ambient = ePoint4(1, 0, 0, 1);
         s._diffuse = ePoint4(0, 1, 0, 1);
       },
       true},
      {"black specular ignores shininess", [](eMaterialState& s) { s._shininess = 5; }, true},
      {"near-black specular", [](eMaterialState& s) {
         s._specular = ePoint4(0.00005f, 0, 0, 1);
         s._shininess = 5;
       }, true},
      {"lit switch", [](eMaterialState& s) { s._lit = false; }, false},
      {"emission", [](eMaterialState& s) { s._emissive.w = 0.5f; }, false},
  };
  for (const Case& c : cases) {
    eRef<eMaterialState> a = new eMaterialState, b = new eMaterialState;
    c.change(*b);
    EXPECT_EQ(c.equal, a->equals(b)) << c.name;
  }
  // With an equal grey specular, a shininess of 3 against the default makes the states differ, and
  // a null state is not equal.
  eRef<eMaterialState> a = new eMaterialState, b = new eMaterialState;
  a->_specular = b->_specular = ePoint4(0.5f, 0.5f, 0.5f, 1);
  b->_shininess = 3;
  EXPECT_FALSE(a->equals(b));
  EXPECT_FALSE(a->equals(nullptr));
}

TEST(MaterialStateTest, DescribeShowsLitMarkAndEmission) {
  eRef<eMaterialState> s = new eMaterialState;
  const eString text = s->describe();
  // The default state's description must contain its emission (0, 0, 0, 1) printed to two
  // decimals.
  EXPECT_NE(-1, text.find("[A3D]E:[0.00,0.00,0.00,1.00]"));
}

}  // namespace

namespace {

// A dump lists the map count, sidedness and transparency mode; the per-map line for an empty map
// appears only while debug key 'T' is on.
TEST(MaterialTest, DumpListsTheMapsWhileTheDebugKeyIsOn) {
  eRef<eMaterial> m = new eMaterial(nullptr);
  m->_flags = eMaterial::TWO_SIDED | (eMaterial::TM_ADDITIVE << 1);
  m->setMapCount(1);
  std::ostringstream quiet, loud;
  m->dump(quiet, 0);
  EXPECT_NE(std::string::npos, quiet.str().find(": 1 maps, 2sided, transparent, TM_ADDITIVE, transpLayer: 0, <NORMAL><GRASS><no MS>"));
  EXPECT_EQ(std::string::npos, quiet.str().find("<no texture>"));
  pressDebugKey('T');
  m->dump(loud, 0);
  // The second press turns the key off again, so later tests see it off.
  pressDebugKey('T');
  EXPECT_NE(std::string::npos, loud.str().find("\n       <no texture>\n"));
  EXPECT_STREQ("2sided no texture<NORMAL><GRASS>", m->describe().c_str());
}

}  // namespace
