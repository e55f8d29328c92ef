// Ambient flakes: the class constants, loading with and without "-lqae",
// the cycle and box fading, the box following the observer, the view-plane
// drop (read back from the test window), the show and hide fades and the
// drift of a large game time.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/lang/Cloner.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Random.h"
#include "particle/ParticleSet.h"
#include "particle/Rain.h"
#include "particle/Snow.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "render/bmpio.h"
#include "tests/particle/flakes_fixture.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"

namespace {

using FlakesTest = FlakesFixture;

// Snow without drift: a group's flakes sit around the box base alone.
class FlakesStill : public eSnow {
 public:
  // Returning the zero point removes each group's drift, so the tests below can predict where
  // every flake goes from its state and the box alone.
  ePoint3 groupDrift(float, int32_t) override { return ePoint3(); }
};

// A half turn about z: the observer looks along -y.
constexpr eQuat kLookBack{0, 0, 1, 0};
// A quarter turn about x: the observer looks down (-z).
const eQuat kLookDown{std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)};

// Sends a bare message with the given name and returns what the node's handler answers; the tests
// expect 1 when the message is handled.
int32_t tellFlakes(eObject* to, const char* name) {
  eRef<eMsg> m = new eMsg(eString(name));
  return to->handleMessage(m);
}

// One row of expected values per flake class: what a freshly loaded node must hold, compared field
// by field below.
struct FlakeClass {
  const char* name;
  std::function<eSnow*()> make;
  int32_t flakes, groupSize;
  float cycle, fall, box, offset, follow, spread;
  int32_t handled;  // flakes placed per frame
};

// The handled counts are not always the flake counts: forest, bubbles and plankton place 80 of
// their 100 flakes a frame.
const FlakeClass kFlakeClasses[] = {
    {"eSnow", [] { return new eSnow; }, 500, 100, 120, 0.0001f, 2000, 0, 1, 0.0045f, 500},
    {"eLavaFlakes", [] { return new eLavaFlakes; }, 400, 100, 300, 0.000002f, 512, 0, 12, 0.0045f, 400},
    {"eForrestFlakes", [] { return new eForrestFlakes; }, 100, 10, 320, 0.0000015f, 2000, 0, 2, 0.0045f, 80},
    {"eBubbleFlakes", [] { return new eBubbleFlakes; }, 100, 10, 390, -0.000012f, 1000, -1, 2, 0, 80},
    {"ePlanktonFlakes", [] { return new ePlanktonFlakes; }, 100, 5, 590, 0, 1000, 0, 2, 0.004f, 80},
    {"eRain", [] { return new eRain; }, 500, 200, 60, 0.00072f, 1300, 0.1f, 1, 0.0045f, 500},
};

// Each class is round-tripped through an archive, so the load path, not only the constructor, must
// set the constants.
TEST_F(FlakesTest, LoadedSystemsStartFromTheClassConstantsAndPlaceWholeGroupsOnly) {
  // Checks the premise the placement step below relies on: kLookDown carries the +y view direction
  // onto -z.
  const ePoint3 down = kLookDown.rotate(ePoint3(0, 1, 0));
  ASSERT_NEAR(down.z, -1, 1e-6f);
  for (const FlakeClass& c : kFlakeClasses) {
    SCOPED_TRACE(c.name);
    eRef<eSnow> made = c.make();
    EXPECT_TRUE(made->hasFlag(NF_NO_VFC));
    EXPECT_EQ(made->_systemAlpha, 1.0f);
    EXPECT_EQ(made->_targetAlpha, 1.0f);
    eRef<eSnow> snow = loadedRef<eSnow>(saved(made));
    ASSERT_TRUE(snow);
    EXPECT_EQ(snow->getTypeInfo(), made->getTypeInfo());
    EXPECT_EQ(snow->_flakeCount, c.flakes);
    EXPECT_EQ(snow->_groupSize, c.groupSize);
    EXPECT_EQ(snow->_cycleLength, c.cycle);
    EXPECT_EQ(snow->_fallAcceleration, c.fall);
    EXPECT_EQ(snow->_boxSize, c.box);
    EXPECT_EQ(snow->_verticalOffset, c.offset);
    EXPECT_EQ(snow->_followDivisor, c.follow);
    EXPECT_EQ(snow->_speedSpread, c.spread);
    EXPECT_EQ(snow->_flakeStates.count, c.flakes);
    // Four particle slots per flake: the base and its three companions.
    EXPECT_EQ(snow->capacity(), 4 * c.flakes);
    EXPECT_EQ(snow->_numParticles, 0);
    EXPECT_EQ(snow->handledFlakes(), c.handled);
    EXPECT_EQ(snow->getName(), eString("Snow"));
    EXPECT_TRUE(snow->hasFlag(NF_NO_VFC | NF_BOX_FIXED));
    // A huge bound sphere together with NF_NO_VFC keeps the system out of view culling.
    EXPECT_EQ(snow->getBoundSphere().radius, 1000000.0f);

    // Every flake below the observer looking down: exactly the handled
    // ones are placed, four particles each.
    for (ePoint4& state : snow->_flakeStates) state.z = -3;
    // With every state's z at -3 and the observer at the origin looking down, every flake lies in
    // front; forest, for example, must then give 4 * 80 = 320 particles, not 400.
    look(ePoint3(0, 0, 0), kLookDown);
    snow->buildFlakes(*context);
    EXPECT_EQ(snow->_numParticles, 4 * c.handled);
  }
}

// A copy of a cached file is a clone: each class stays itself, with its
// material and settings, a shown system's fade kept, and its flakes built
// afresh and named as a load names them (a plain particle geometry would
// neither draw them nor answer the messages and links of the class).
TEST_F(FlakesTest, AClonedSystemKeepsItsClassNameMaterialAndSettings) {
  // Each class is cloned after its name, material, box size and fade are changed, to tell copied
  // settings from class constants.
  for (const FlakeClass& c : kFlakeClasses) {
    SCOPED_TRACE(c.name);
    eRef<eSnow> made = c.make();
    made->setName(eString("flakes"));
    made->setMaterial(new eMaterial(static_cast<eTexture*>(nullptr)));
    made->_boxSize = 700;
    made->_targetAlpha = 0;
    made->_systemAlpha = 0.25f;
    // The cloner is given 1, and cloneAs must hand back the node's own class.
    eCloner cloner(1);
    eRef<eSnow> copy = cloner.cloneAs(made.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getTypeInfo(), made->getTypeInfo());
    // The name set before cloning is not kept: the copy is named "Snow", as a loaded node is.
    EXPECT_EQ(copy->getName(), eString("Snow"));
    // The material pointer is the same on both, so the copy shares the material.
    EXPECT_EQ(copy->getMaterial(), made->getMaterial());
    EXPECT_EQ(copy->_boxSize, 700.0f);
    EXPECT_EQ(copy->_cycleLength, c.cycle);
    EXPECT_EQ(copy->_groupSize, c.groupSize);
    EXPECT_EQ(copy->_targetAlpha, 0.0f);
    EXPECT_EQ(copy->_systemAlpha, 0.25f);
    EXPECT_EQ(copy->_flakeStates.count, c.flakes);
    EXPECT_EQ(copy->capacity(), 4 * c.flakes);
    EXPECT_TRUE(copy->hasFlag(NF_NO_VFC));
  }
  // The rain's copy has no pools until it begins.
  eRef<eRain> rain = new eRain;
  // A separate rain is cloned to check its pond rings and sound callback start empty.
  eCloner cloner(1);
  eRef<eRain> copy = cloner.cloneAs(rain.get());
  EXPECT_EQ(copy->_rings.count, 0);
  EXPECT_FALSE(copy->_soundCallback);
}

TEST_F(FlakesTest, StatesAndSlotsTakeTheirDrawsInOrder) {
  // Records the draws that seed 7 yields: 7500 covers snow's 3 * 500 state draws and lava's 3 *
  // 400 state draws plus 3 * 1600 slot draws.
  g_randomSeed = 7;
  float draws[3 * 500 + 3 * 2000];
  for (float& d : draws) d = nextRandom();
  const struct {
    const char* name;
    std::function<eSnow*()> make;
  } classes[] = {{"eSnow", [] { return new eSnow; }}, {"eLavaFlakes", [] { return new eLavaFlakes; }}};
  for (const auto& c : classes) {
    SCOPED_TRACE(c.name);
    eRef<eSnow> snow = c.make();
    // The same seed again, so initFlakes consumes the sequence just recorded.
    g_randomSeed = 7;
    snow->initFlakes(false);
    const int32_t n = snow->_flakeCount;
    const float t = snow->_cycleLength;
    // The first, second and last flake are checked.
    for (int32_t k : {0, 1, n - 1}) {
      const ePoint4& s = snow->_flakeStates[k];
      // Flake k takes draws 3k, 3k+1 and 3k+2 as its x, y and w, in that order.
      EXPECT_EQ(s.x, draws[3 * k]);
      EXPECT_EQ(s.y, draws[3 * k + 1]);
      EXPECT_EQ(s.w, draws[3 * k + 2]);
      // z has no draw: with q = k / (n + 1), z = t*q*0.0045 + t*t*fall/2; for snow's first flake,
      // 120*120*0.0001/2 = 0.72.
      const float q = float(k) / float(n + 1);
      EXPECT_FLOAT_EQ(s.z, t * (q * 0.0045f) + t * (t * snow->_fallAcceleration / 2));
    }
    const int32_t p = 4 * n;
    // The first slot's rotation is a quarter turn about z.
    EXPECT_EQ(snow->_particleRotations[0], ePoint4(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    // The second letter tells "eSnow" from "eLavaFlakes".
    if (c.name[1] == 'S') {
      EXPECT_EQ(snow->_particleColors[p - 1], ePoint4(1, 1, 1, 0));
      // The last slot's size for snow, with p = 2000: 8 + 4*1999/2001, just under 12.
      EXPECT_FLOAT_EQ(snow->_particleCenters[p - 1].w, 8 + 4 * float(p - 1) / float(p + 1));
    } else {
      // Lava recolours every slot with three draws after the states'.
      const float* d = draws + 3 * n + 3 * 5;
      // The draws are used in reverse: red from the third, green from the second, blue from the
      // first.
      EXPECT_EQ(snow->_particleColors[5], ePoint4(0.4f + 0.6f * d[2], 0.4f * d[1], 0.3f * d[0], 0));
      // Lava's size grows with the slot: slot 5 of 1600 gets 1 + 10/1600 = 1.00625.
      EXPECT_FLOAT_EQ(snow->_particleCenters[5].w, 1 + 2 * 5.0f / float(p));
    }
  }
}

TEST_F(FlakesTest, EachClassMakesItsOwnMaterialFromItsTexture) {
  // The texture files are written under a temporary search root.
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("flakes"));
  std::filesystem::create_directories(folders.root() + "misc");
  std::filesystem::create_directories(folders.root() + "particle/tga");
  const struct {
    const char* name;
    std::function<eSnow*()> make;
    const char* texture;
    int32_t mode;
  } rows[] = {
      {"snow", [] { return new eSnow; }, "misc/spark_zielony.tga", eMaterial::TM_ADDITIVE},
      {"lava", [] { return new eLavaFlakes; }, "misc/spark_Szary.bmp", eMaterial::TM_ADDITIVE},
      {"forest", [] { return new eForrestFlakes; }, "misc/snow.bmp", eMaterial::TM_ADDITIVE},
      {"bubbles", [] { return new eBubbleFlakes; }, "misc/banka.tga", eMaterial::TM_ADDITIVE},
      {"plankton", [] { return new ePlanktonFlakes; }, "particle/tga/plankton.tga", eMaterial::TM_BLEND},
      {"rain", [] { return new eRain; }, "misc/rainDrop.tga", eMaterial::TM_BLEND},
  };
  // Widths 2, 4, 8 and so on, one per row, so the loaded bitmap's width names the file that was
  // read.
  int32_t width = 2;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each file of its own width, to tell which one was read.
    eRef<eBitmap> picture = new eBitmap(width, 2, eBitmap::RGB8);
    picture->clear(0xFF, 0x80, 0, 0xFF);
    const std::string path = folders.root() + row.texture;
    // The file is written in the format its extension names.
    if (path.ends_with(".bmp"))
      bmpSave(path.c_str(), picture);
    else
      tgaSave(path.c_str(), picture);
    eRef<eSnow> flakes = row.make();
    flakes->createMaterial();
    eMaterial* material = flakes->getMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getTransparencyMode(), row.mode);
    ASSERT_EQ(material->getMapCount(), 1);
    // A matching width proves the class loaded its own file and not another row's.
    EXPECT_EQ(material->_maps[0]->_bitmap->_width, width);
    // Every class is flagged for the second, blended pass, whatever its transparency mode.
    EXPECT_TRUE(flakes->hasFlag(NF_PASS2)) << "drawn with the blended";
    EXPECT_FALSE(material->_flags & eMaterial::ALPHA_TEST);
    width *= 2;
  }
  // Plankton turns the alpha test off on the material it holds at every load.
  eRef<ePlanktonFlakes> plankton = new ePlanktonFlakes;
  eRef<eMaterial> tested = new eMaterial(nullptr);
  // The transparency mode sits one bit up in the flags, beside the alpha-test bit.
  tested->_flags = eMaterial::ALPHA_TEST | eMaterial::TM_BLEND << 1;
  plankton->setMaterial(tested);
  plankton->initFlakes(false);
  // Only the alpha-test bit is cleared; the blend mode stays.
  EXPECT_EQ(tested->_flags, eMaterial::TM_BLEND << 1);
  folders.leave();
}

TEST_F(FlakesTest, LowQualityHalvesTheFlakesAtEverySerialisation) {
  // "-lqae" comes through the class dispatcher as a parseOption message carrying the option
  // string.
  eRef<eMsg> option = new eRefMsg(eString("parseOption"), new eString2(eString("-lqae")));
  EXPECT_EQ(1, eSnow::dispatcher(nullptr, option));
  EXPECT_TRUE(lowQualityParticles());
  eRef<eMsg> other = new eRefMsg(eString("parseOption"), new eString2(eString("-lqa")));
  // A neighbouring option is not taken as the flakes' one.
  EXPECT_NE(1, eSnow::dispatcher(nullptr, other)) << "other options are not the flakes'";

  eRef<eSnow> made = new eSnow;
  // The load halves the default 500 flakes to 250, and the slots with them.
  eRef<eSnow> snow = loadedRef<eSnow>(saved(made));
  ASSERT_TRUE(snow);
  EXPECT_EQ(snow->_flakeCount, 250);
  EXPECT_EQ(snow->capacity(), 1000);
  // Saving it again halves the same node once more, down to nothing.
  const int32_t counts[] = {125, 62, 31, 15, 7, 3, 1, 0, 0};
  for (const int32_t want : counts) {
    // The bytes are not used; the save is run for its effect on the node.
    const ArchiveBytes bytes = saved(snow);
    EXPECT_EQ(snow->_flakeCount, want);
    EXPECT_EQ(snow->capacity(), 4 * want);
  }
  // With no flakes left, nothing is placed.
  look(ePoint3(0, 0, 0), kLookDown);
  snow->buildFlakes(*context);
  EXPECT_EQ(snow->_numParticles, 0);
}

TEST_F(FlakesTest, AlphaFadesAtTheCycleEndsAndTheBoxEdges) {
  eRef<FlakesStill> snow = new FlakesStill;
  snow->_flakeCount = 4;
  snow->_groupSize = 16;  // one group of four flakes
  // No fall and no speed spread, so a flake's place and fade depend only on its state and the
  // time.
  snow->_fallAcceleration = 0;
  snow->_speedSpread = 0;
  snow->_boxSize = 100;
  snow->initFlakes(false);
  // The observer's x and y set the box centre, so bases land around (0, -100).
  look(ePoint3(0, -100, 256), kLookDown);
  const struct {
    float x, y, w, t;
    float alpha;
  } rows[] = {
      {0.5f, 0.5f, 0, 0, 0},               // cycle start
      {0.5f, 0.5f, 0.5f, 60, 0},           // a whole cycle on: start again
      {0.5f, 0.5f, 0.5f, 0, 1},            // mid cycle, box centre
      {0.5f, 0.5f, 0.75f, 0, 0.9375f},     // 1 - 0.5^4
      {0.75f, 0.5f, 0.5f, 0, 0.75f},       // p.x 0.5
      {0.75f, 0.25f, 0.5f, 0, 0.5625f},    // p.x 0.5, p.y -0.5
      {0.999f, 0.5f, 0.5f, 0, 0.003996f},  // at the box edge
      {0.5f, 0.5f, 0.9999f, 0, 0.0008f},   // just before the cycle ends
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << " " << row.y << " " << row.w << " t " << row.t);
    // y is given one more than its value to check that states are wrapped back into the box.
    for (ePoint4& s : snow->_flakeStates) s = ePoint4(row.x, row.y + 1 /* wrapped */, 0, row.w);
    context->_animTime = row.t;
    snow->buildFlakes(*context);
    ASSERT_EQ(snow->_numParticles, 16);
    for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(snow->_particleColors[i].w, row.alpha, 1e-4f) << i;
    // The base and its three companions.
    const ePoint3 base((2 * row.x - 1) * 100, (2 * row.y - 1) * 100 - 100, 0);
    EXPECT_NEAR(snow->_particleCenters[0].x, base.x, 1e-3f);
    EXPECT_NEAR(snow->_particleCenters[0].y, base.y, 1e-3f);
    // The companions sit 10 off the base: (+10, -10), (-10, ...) and (..., +10).
    EXPECT_NEAR(snow->_particleCenters[1].x, base.x + 10, 1e-3f);
    EXPECT_NEAR(snow->_particleCenters[1].y, base.y - 10, 1e-3f);
    EXPECT_NEAR(snow->_particleCenters[2].x, base.x - 10, 1e-3f);
    EXPECT_NEAR(snow->_particleCenters[3].y, base.y + 10, 1e-3f);
  }
}

TEST_F(FlakesTest, MovingTheObserverByWholeBoxesKeepsEveryFlakeInPlaceAroundIt) {
  const struct {
    const char* name;
    std::function<eSnow*()> make;
    ePoint3 from;
  } rows[] = {
      {"snow", [] { return new eSnow; }, {130, 70, 40}},
      {"snow, negative side", [] { return new eSnow; }, {-4100, -2900, 40}},
      {"lava", [] { return new eLavaFlakes; }, {300, -100, 0}},
      {"plankton", [] { return new ePlanktonFlakes; }, {90, 50, 10}},
  };
  for (const auto& row : rows) {
    eRef<eSnow> snow = row.make();
    snow->initFlakes(false);
    // One whole box step: snow 120 * 1, lava 300 * 12, plankton 590 * 2.
    const float step = snow->_boxSize * snow->_followDivisor;
    // A fixed time, so only the observer's move can change the placement.
    context->_animTime = 37;
    for (const ePoint3 move : {ePoint3(step, 0, 0), ePoint3(0, step, 0)}) {
      SCOPED_TRACE(testing::Message() << row.name << " move " << move.x << ", " << move.y);
      look(row.from);
      snow->buildFlakes(*context);
      const int32_t placed = snow->_numParticles;
      ASSERT_GT(placed, 0);
      std::unique_ptr<ePoint3[]> before(new ePoint3[size_t(placed)]);
      // Positions are kept relative to the observer, so after a whole-box move they must come out
      // the same.
      for (int32_t i = 0; i < placed; ++i) before[i] = snow->_particleCenters[i].xyz() - row.from;
      look(row.from + move);
      snow->buildFlakes(*context);
      // The same number of particles is placed after the move.
      ASSERT_EQ(snow->_numParticles, placed);
      for (int32_t i = 0; i < placed; ++i) {
        const ePoint3 now = snow->_particleCenters[i].xyz() - (row.from + move);
        ASSERT_NEAR(now.x, before[i].x, 0.05f) << i;
        ASSERT_NEAR(now.y, before[i].y, 0.05f) << i;
        ASSERT_NEAR(now.z, before[i].z, 0.05f) << i;
      }
    }
  }
}

TEST_F(FlakesTest, OnlyFlakesWhoseBaseIsInFrontOfTheObserverAreDrawn) {
  eRef<FlakesStill> snow = new FlakesStill;
  snow->_flakeCount = 4;
  snow->_groupSize = 16;
  snow->_fallAcceleration = 0;
  snow->_speedSpread = 0;
  snow->_boxSize = 100;
  snow->initFlakes(false);
  // Every base at (0, 4, 0), 4 in front of an observer at the origin
  // looking along +y; the companions at (10, -6), (-10, -6) and (10, 14).
  for (ePoint4& s : snow->_flakeStates) s = ePoint4(0.5f, 0.52f, 0, 0.5f);
  // The observer sits at the origin's x and y, looking along +y, so every base is 4 in front of
  // it.
  look(ePoint3(0, 0, 256));
  // innerDraw both places the flakes and draws them into the test window.
  snow->innerDraw(*context);
  EXPECT_EQ(snow->_numParticles, 16);
  EXPECT_GT(glwin::litPixels(), 0);
  // Pixels are read at the companions' offsets from the window centre, 32.
  EXPECT_NE(glwin::pixel(32 + 10, 32 + 14), 0u) << "the third companion";
  EXPECT_NE(glwin::pixel(32 - 10, 32 - 6), 0u) << "the second companion";

  // Looking back, the bases lie behind; the companions at y -6 would be in
  // front, but none of the four quads is drawn.
  glwin::begin();
  glMatrixMode(GL_PROJECTION);
  glOrtho(-32, 32, -32, 32, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  look(ePoint3(0, 0, 256), kLookBack);
  snow->innerDraw(*context);
  // Bases behind the observer drop the whole flake, companions included.
  EXPECT_EQ(snow->_numParticles, 0);
  EXPECT_EQ(glwin::litPixels(), 0);
}

TEST_F(FlakesTest, HideFadesOutAndDisablesShowEnablesAndFadesIn) {
  eRef<eSnow> snow = new eSnow;
  snow->initFlakes(false);
  look(ePoint3(0, 0, 0), kLookDown);
  // The fade steps by the scene's last step: 0.1 per unit when hiding.
  scene->_lastStep = 1;
  EXPECT_EQ(1, tellFlakes(snow, "hideSystem"));
  EXPECT_EQ(snow->_targetAlpha, 0.0f);
  // Ten frames take the alpha from 1 to 0 while the node stays enabled.
  for (int32_t frame = 1; frame <= 10; ++frame) {
    snow->innerDraw(*context);
    EXPECT_NEAR(snow->_systemAlpha, 1 - 0.1f * float(frame), 1e-5f) << frame;
    EXPECT_TRUE(snow->hasFlag(NF_ENABLED)) << frame;
  }
  // The next frame finds the alpha below 0.0001, disables the node and holds the alpha at the
  // target, 0.
  snow->innerDraw(*context);
  EXPECT_FALSE(snow->hasFlag(NF_ENABLED)) << "below 0.0001";
  EXPECT_EQ(snow->_systemAlpha, 0.0f) << "not below the target";

  // Twice the step: twice the climb.
  scene->_lastStep = 2;
  // Showing enables at once and climbs 0.02 per unit of step: 0.04 per frame here.
  EXPECT_EQ(1, tellFlakes(snow, "showSystem"));
  EXPECT_TRUE(snow->hasFlag(NF_ENABLED));
  EXPECT_EQ(snow->_targetAlpha, 1.0f);
  snow->innerDraw(*context);
  EXPECT_NEAR(snow->_systemAlpha, 0.04f, 1e-6f);
  // 30 more frames would reach 1.24; the alpha is held at 1.
  for (int32_t frame = 0; frame < 30; ++frame) snow->innerDraw(*context);
  EXPECT_EQ(snow->_systemAlpha, 1.0f) << "not above the target";
  EXPECT_TRUE(snow->hasFlag(NF_ENABLED));
  // The node alpha scales what is placed.
  snow->_systemAlpha = snow->_targetAlpha = 0.5f;
  // A flake centred in the box at mid cycle, in front of the downward look, so its own fade is 1
  // and only the system alpha remains.
  for (ePoint4& s : snow->_flakeStates) s = ePoint4(0.5f, 0.5f, -3, 0.5f);
  snow->buildFlakes(*context);
  ASSERT_GT(snow->_numParticles, 0);
  EXPECT_NEAR(snow->_particleColors[0].w, 0.5f, 1e-4f);
}

TEST_F(FlakesTest, DriftOfAnyGameTimeStaysFiniteAndBounded) {
  eRef<eSnow> snow = new eSnow;
  // The expected values: x = 80 sin 90 and y = 80 cos 63 for a time of 45 and group 0.
  const ePoint3 d = snow->groupDrift(45, 0);
  EXPECT_NEAR(d.x, 80, 1e-3f);                              // sin 90
  EXPECT_NEAR(d.y, 80 * std::cos(63 * M_PI / 180), 1e-2f);  // cos 63
  const struct {
    const char* name;
    std::function<eSnow*()> make;
    float bound;
  } rows[] = {{"snow", [] { return new eSnow; }, 80},
              {"forest", [] { return new eForrestFlakes; }, 600},
              {"bubbles", [] { return new eBubbleFlakes; }, 3},
              {"plankton", [] { return new ePlanktonFlakes; }, 300}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    eRef<eSnow> flakes = row.make();
    // Large and negative times, where a sine of a big float argument could lose its bounds.
    for (const float t : {1e7f, 3.5e9f, -2e8f}) {
      for (int32_t j : {0, 7}) {
        const ePoint3 a = flakes->groupDrift(t, j);
        EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z));
        // Each class's drift stays within its own bound in x and y.
        EXPECT_LE(std::fabs(a.x), row.bound);
        EXPECT_LE(std::fabs(a.y), row.bound);
      }
    }
  }
}

}  // namespace
