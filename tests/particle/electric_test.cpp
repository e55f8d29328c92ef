// Electricity: the noise, the bolt's mesh, box and sound built at begin, the
// vertices its modifier writes, the timed cycle and its events, and the
// bolt drawn into the test window, seen from the side.
#include "particle/Electricity.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "anim/Animate.h"
#include "audio/Emitter.h"
#include "audio/EmitterKinds.h"
#include "collision/ALBox.h"
#include "core/lang/Msg.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "render/bmpio.h"
#include "scene/Cache.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "tests/audio/emitter_fixture.h"
#include "tests/support/death_output.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// An actor that notes the plain messages it is sent.
class ElectricListeningActor : public Actor {
 public:
  explicit ElectricListeningActor(eGroup* parent) : Actor(eString("fence"), parent) {}
  // Records each message's name before the base class handles it, so ticks() can report which
  // events the bolt sent.
  int32_t handleMessage(eMsg* message) override {
    heard.push_back(message->getName().c_str());
    return Actor::handleMessage(message);
  }
  std::vector<std::string> heard;
};

// A scene of its own, a white bolt texture in the media folder and the
// manual sound back end; the noise table is put back afterwards.
class ElectricTest : public EmitterSoundTest {
 protected:
  void SetUp() override {
    EmitterSoundTest::SetUp();
    g_randomSeed = 18;  // the bolts' noise phases
    // The noise table is global and the modifier's init rewrites it, so its contents are saved
    // here and put back in TearDown.
    std::memcpy(_savedNoise, lightningNoiseTable, sizeof _savedNoise);
    _savedScene = eScene::getCurrent();
    scene = new eScene;
    eScene::setCurrent(scene);
    std::filesystem::create_directories(_folders.root() + "fx");
    eRef<eBitmap> white = new eBitmap(4, 4, eBitmap::RGBA8);
    white->clear(0xFFFFFFFFu);
    // A white 4 by 4 image at fx/bolt.tga, the texture every bolt script names.
    tgaSave((_folders.root() + "fx/bolt.tga").c_str(), white);
    // Begin loads the crackle: a looped one.
    writeLevelWav(_folders.root() + "sound/objects/electricity/electr.wav", 16384, 2205, true);
  }
  void TearDown() override {
    // The actor is ended before the scene reference is dropped; then the cache is emptied and the
    // previous scene and noise table are restored.
    if (actor) actor->end();
    actor = nullptr;
    scene = nullptr;
    Cache::clear();
    eScene::setCurrent(_savedScene);
    std::memcpy(lightningNoiseTable, _savedNoise, sizeof _savedNoise);
    EmitterSoundTest::TearDown();
  }
  // A begun actor "fence" with the gadget "bolt" of those extra props, in
  // its default state; children are added before it begins.
  eElectricity* makeBolt(const std::string& props, void (*addChildren)(Actor*) = nullptr) {
    // The actor attaches to this test's scene. Children go on before begin so begin finds them, as
    // the hull cylinder in the collision test shows.
    actor = new ElectricListeningActor(scene);
    if (addChildren) addChildren(actor);
    // Each script adds the gadget, its texture prop, the extra props verbatim and a default state.
    // The extra props must be whole lines ending in a newline.
    const std::string script = "?actor Fence {\n  gadget eElectricity bolt\n  prop bolt.textureName = \"fx/bolt.tga\"\n" +
                               props + "  default state On { }\n}\n";
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    // A script that fails to compile is reported with its text.
    EXPECT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    actor->reset(nullptr);
    // The gadget is looked up by its type only after begin and reset have run.
    return static_cast<eElectricity*>(actor->findGadget(&eElectricity::typeInfo));
  }
  // n ticks of one tick each; the events the actor heard.
  std::vector<std::string> ticks(eElectricity* bolt, int32_t n) {
    // Clearing first makes the result hold only the events of these n ticks.
    actor->heard.clear();
    eAnimate player;
    // A _lastStep of 1 makes each update count as one tick of the bolt's timers.
    player._lastStep = 1;
    for (int32_t i = 0; i < n; ++i) bolt->update(player);
    return actor->heard;
  }
  // Position v of the mesh's geo set, without its fourth component.
  static ePoint3 at(const eElectricity* bolt, int32_t v) { return bolt->_mesh->_set->positions()->data[v].xyz(); }

  eRef<eScene> scene;
  ElectricListeningActor* actor = nullptr;

 private:
  // One saved float for each of the 256 noise table entries.
  float _savedNoise[256] = {};
  eScene* _savedScene = nullptr;
};
using ElectricDeathTest = ElectricTest;

void expectBoltPoint(const ePoint3& want, const ePoint3& got, const char* what) {
  EXPECT_NEAR(want.x, got.x, 1e-4f) << what;
  EXPECT_NEAR(want.y, got.y, 1e-4f) << what;
  EXPECT_NEAR(want.z, got.z, 1e-4f) << what;
}

TEST(ElectricNoiseTest, TheHashTheFractalAndTheTable) {
  const struct {
    int32_t n;
    float value;
  } hashes[] = {{0, -0.281791f}, {1, -0.226373f}, {7, 0.123062f}, {255, 0.078182f},
                // Values whose products wrap round 32 bits.
                {-1, 0.900126f}, {INT_MAX, 0.900126f}};
  // -1 and INT_MAX hash to one value because their products wrap to the same result.
  for (const auto& h : hashes) EXPECT_NEAR(h.value, integerNoise(h.n), 1e-6f) << h.n;
  const struct {
    float x, value;
  } fractals[] = {{0, 0.065644f}, {1, -0.109782f}, {3, -0.194894f}, {255, -0.017473f}};
  for (const auto& f : fractals) EXPECT_NEAR(f.value, fractalNoise(f.x), 1e-5f) << f.x;
  // Between two whole numbers the smoothed noise runs straight.
  EXPECT_NEAR(0.75f * smoothNoise(2) + 0.25f * smoothNoise(3), smoothNoise(2.25f), 1e-6f);

  float saved[256];
  std::memcpy(saved, lightningNoiseTable, sizeof saved);
  eRef<eTriMesh> mesh = new eTriMesh;
  eRef<eElectricityModyfier> modifier = new eElectricityModyfier;
  // init fills the global table with fractalNoise of each whole number from 0 to 255; four entries
  // are checked next.
  modifier->init(mesh, 1, 0, 0, ePoint4(0, 0, 0, 1), ePoint4(0, 0, 1, 1));
  for (int32_t c : {0, 1, 3, 255}) EXPECT_EQ(fractalNoise(float(c)), lightningNoiseTable[c]) << c;
  // lightningNoise truncates its argument and wraps it modulo 256, so 3.9 and 256·7 + 3.5 both
  // read entry 3.
  EXPECT_EQ(lightningNoiseTable[3], lightningNoise(3.9f)) << "truncated";
  EXPECT_EQ(lightningNoiseTable[3], lightningNoise(256 * 7 + 3.5f)) << "modulo 256";
  EXPECT_EQ(lightningNoiseTable[0], lightningNoise(NAN)) << "a broken clock reads entry 0";
  EXPECT_EQ(lightningNoiseTable[0], lightningNoise(INFINITY));
  // The table is put back by hand because this test uses no fixture.
  std::memcpy(lightningNoiseTable, saved, sizeof saved);
}

TEST_F(ElectricTest, BeginBuildsTheBoltItsBoxAndTheActorsCollisionBox) {
  // Since minX 6 is above maxX 0, the box runs from (0, -8, 0) to (6, 0, 24) after the swap.
  eElectricity* bolt = makeBolt(
      "  prop bolt.numSegments = 3\n  prop bolt.radius = 10\n  prop bolt.width = 2\n"
      "  prop bolt.minX = 6\n  prop bolt.maxX = 0\n  prop bolt.minY = -8\n  prop bolt.maxY = 0\n"
      "  prop bolt.maxZ = 24\n",
      [](Actor* a) {
        eCylNode* cylinder = new eCylNode;
        cylinder->setName(eString("hull"));
        a->attachChild(cylinder, -1);
        cylinder->_noCollide = 3;
      });
  ASSERT_NE(nullptr, bolt);
  eTriMesh* mesh = bolt->_mesh;
  ASSERT_NE(nullptr, mesh);
  EXPECT_EQ(mesh, actor->childAt(actor->childCount() - 1)) << "the last child";
  EXPECT_STREQ("Electricity", mesh->getName().c_str());
  EXPECT_EQ(255, mesh->_noCollide);
  EXPECT_TRUE(mesh->hasFlag(NF_VISIBLE | NF_BOX_FIXED | NF_STATIC_BOUND));
  EXPECT_EQ(nullptr, mesh->getALBox());
  EXPECT_EQ(ePoint3(0, -8, 0), bolt->_boxFrom) << "minX above maxX: swapped";
  EXPECT_EQ(ePoint3(6, 0, 24), bolt->_boxTo);
  const eBox3 box = mesh->getBox();
  // Across x and y the box grows by radius + width = 12, and along z by the width 2: (0-12, -8-12,
  // 0-2) and (6+12, 0+12, 24+2).
  EXPECT_EQ(ePoint3(-12, -20, -2), box.min) << "radius + width across, width along";
  EXPECT_EQ(ePoint3(18, 12, 26), box.max);
  // The sphere's centre is the midpoint of (0,-8,0) and (6,0,24).
  EXPECT_EQ(ePoint3(3, -4, 12), mesh->getBoundSphere().centre);
  const eMaterial* material = mesh->getMaterial();
  ASSERT_NE(nullptr, material);
  EXPECT_EQ(eMaterial::TM_ADDITIVE, material->getTransparencyMode());
  EXPECT_TRUE(material->_flags & eMaterial::TWO_SIDED);
  EXPECT_EQ(1, material->getMapCount());
  EXPECT_EQ(19, findNode(actor, eString("hull"))->_noCollide) << "the camera ignores the cylinder";
  EXPECT_EQ(nullptr, bolt->_emitter) << "no sound asked";

  // Four strips of 2n vertices in grey, the coordinates running along them.
  const eGeoSet* set = mesh->_set;
  // With 3 segments each strip has 2·3 = 6 vertices, and four strips make 24.
  ASSERT_EQ(24, set->_vertexCount);
  ASSERT_EQ(4, set->stripCount());
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(6, set->_stripLengths->data[k]);
  EXPECT_EQ(bolt->_modifier.get(), set->_modifier.get());
  EXPECT_EQ(ePoint4(0.6f, 0.6f, 0.6f, 1), set->_colors->data[17]);
  // Vertex 17 is 12 + 5, vertex 5 of strip 2. Odd vertices take v 0.99 and even ones 0, as vertex
  // 18 shows.
  EXPECT_FLOAT_EQ(0.99f * 8 * 5 / 6, set->_texCoords[0]->data[17].x) << "vertex 5 of strip 2";
  EXPECT_FLOAT_EQ(0.99f, set->_texCoords[0]->data[17].y);
  EXPECT_FLOAT_EQ(0, set->_texCoords[0]->data[18].y);

  // The cube of half the diagonal, 13, about the actor.
  const eALBox* albox = actor->getALBox();
  ASSERT_NE(nullptr, albox);
  // The box diagonal is √(6² + 8² + 24²) = √676 = 26, and half of it, 13, gives a cube about the
  // actor's origin.
  EXPECT_EQ(ePoint3(-13, -13, -13), albox->getMin());
  EXPECT_EQ(ePoint3(13, 13, 13), albox->getMax());
}

TEST_F(ElectricTest, EndSegmentsStayStraightAndInnerOnesJitterInXAndY) {
  // One segment: first and last at once, at 0.3 of the width.
  eElectricity* one = makeBolt("  prop bolt.numSegments = 1\n  prop bolt.width = 10\n  prop bolt.maxZ = 20\n");
  scene->_time = 77;
  // apply writes the positions straight into the geo set, at scene time 77.
  one->_modifier->apply(one->_mesh->_set);
  // The end strips sit at z 0 and at z 10, half of maxZ 20.
  const ePoint3 half(0, 0, 10);
  expectBoltPoint(ePoint3(0, 3, 0), at(one, 0), "strip 0 through the start");
  expectBoltPoint(ePoint3(0, -3, 0), at(one, 1), "its other side");
  expectBoltPoint(ePoint3(3, 0, 0), at(one, 2), "strip 1");
  expectBoltPoint(ePoint3(-3, 0, 0), at(one, 3), "");
  expectBoltPoint(half + ePoint3(0, 2.4f, 0), at(one, 4), "strip 2 through the end, 0.8 as wide");
  expectBoltPoint(half + ePoint3(0, -2.4f, 0), at(one, 5), "");
  expectBoltPoint(half + ePoint3(-2.4f, 0, 0), at(one, 7), "strip 3");
  actor->end();

  // Three segments: the middle one jitters by the noise of the scene's time.
  eElectricity* three = makeBolt(
      "  prop bolt.numSegments = 3\n  prop bolt.radius = 32\n  prop bolt.width = 4\n  prop bolt.maxZ = 40\n");
  eElectricityModyfier* m = three->_modifier;
  EXPECT_GE(m->_phase, 0);
  EXPECT_LT(m->_phase, 1000);
  m->_phase = 0.5f;
  scene->_time = 9;
  m->apply(three->_mesh->_set);
  // The expected points are computed here. prev is noise table entry 9 times 2/3. The jitter
  // amplitude is entry 73, (2·32 + 9) mod 256, times 32·sin(π·0.5) = 32; both are taken at scene
  // time 9 with phase 0.5.
  const float prev = lightningNoiseTable[9] * 2 / 3;
  const float k = 32 * std::sin(3.14159265f * 0.5f);
  const float amp = lightningNoiseTable[(2 * 32 + 9) % 256] * k;
  const ePoint3 p0 = ePoint3(0, 0, 10) + ePoint3(0.5f * amp, prev, 0);
  const ePoint3 p1 = ePoint3(0, 0, 10) + ePoint3(-0.5f * prev, -0.6f * amp, 0);
  // Requiring a jitter above one unit keeps a straight bolt from passing.
  ASSERT_GT(std::fabs(amp), 1) << "the fixture must jitter";
  const float tolerance = 32 * 1e-4f;  // the binary angle's step
  // Vertex 2 is strip 0 at the first inner point, offset ±4 (the full width) in y. Vertex 8 is
  // strip 1, offset ±4 in x. Vertices 14 and 21 are strips 2 and 3 at the second inner point, 0.8
  // as wide: 3.2.
  for (const auto& [v, want] : {std::pair{2, p0 + ePoint3(0, 4, 0)}, std::pair{3, p0 - ePoint3(0, 4, 0)},
                                std::pair{8, p0 + ePoint3(4, 0, 0)}, std::pair{14, p1 + ePoint3(0, 3.2f, 0)},
                                std::pair{21, p1 - ePoint3(3.2f, 0, 0)}}) {
    SCOPED_TRACE(v);
    EXPECT_NEAR(want.x, at(three, v).x, tolerance);
    EXPECT_NEAR(want.y, at(three, v).y, tolerance);
    EXPECT_FLOAT_EQ(want.z, at(three, v).z);
  }
  // Vertex 4 sits at z 20 with 0.3 of the width, 1.2. Vertex 23, the last of strip 3, sits at z 30
  // with 0.8·0.3·4 = 0.96.
  expectBoltPoint(ePoint3(0, 0, 20) + ePoint3(0, 1.2f, 0), at(three, 4), "the last segment starts straight");
  expectBoltPoint(ePoint3(0, 0, 30) - ePoint3(0.96f, 0, 0), at(three, 23), "and ends at 3/4 of the box");
}

TEST_F(ElectricTest, TheCycleReportsEachSwitchOnceAfterTheDelay) {
  eElectricity* bolt = makeBolt("");
  EXPECT_TRUE(bolt->_active);
  using Heard = std::vector<std::string>;
  // With default props the 91st tick switches the bolt off, and the 31st tick after that switches
  // it on.
  EXPECT_EQ(Heard{}, ticks(bolt, 90)) << "90 ticks are not more than activeTime";
  EXPECT_EQ(Heard{"isNotActive"}, ticks(bolt, 1));
  EXPECT_FALSE(bolt->_active);
  EXPECT_EQ(Heard{}, ticks(bolt, 30));
  EXPECT_EQ(Heard{"isActive"}, ticks(bolt, 1));
  EXPECT_TRUE(bolt->_mesh->hasFlag(NF_VISIBLE)) << "the switch leaves the mesh to the script";
  actor->end();

  // The delay counts down first; the timer starts on the tick after it.
  bolt = makeBolt("  prop bolt.preDelay = 10\n  prop bolt.activeTime = 5\n");
  EXPECT_EQ(10, bolt->_delay);
  // During the 10 delay ticks the timer stays 0. The 11th tick sets it to 1, four more bring it to
  // 5, and the tick after that reports the switch.
  EXPECT_EQ(Heard{}, ticks(bolt, 10));
  EXPECT_EQ(0, bolt->_timer);
  EXPECT_EQ(Heard{}, ticks(bolt, 1));
  EXPECT_EQ(1, bolt->_timer);
  EXPECT_EQ(Heard{}, ticks(bolt, 4));
  EXPECT_EQ(Heard{"isNotActive"}, ticks(bolt, 1));
  // After restart the bolt waits the 10 delay ticks and then the 30 off ticks before the next
  // isActive.
  bolt->restart();
  EXPECT_FALSE(bolt->_active) << "a restart keeps the phase";
  EXPECT_EQ(Heard{}, ticks(bolt, 10 + 30));
  EXPECT_EQ(Heard{"isActive"}, ticks(bolt, 1));
}

TEST_F(ElectricTest, MessagesShowAndHideAndPassOnAndAlwaysActiveShowsOnEveryEntry) {
  eElectricity* bolt = makeBolt("  prop bolt.alwaysActive = true\n");
  // Messages go straight to the gadget; the actor's list of heard names plays no part here.
  const auto tell = [&](const char* name) { return bolt->handleMessage(eRef<eMsg>(new eMsg(eString(name)))); };
  EXPECT_EQ(-1, tell("disableElectricity"));
  EXPECT_FALSE(bolt->_mesh->hasFlag(NF_VISIBLE));
  // With alwaysActive set, 200 ticks send no event at all.
  EXPECT_EQ(std::vector<std::string>{}, ticks(bolt, 200)) << "no cycle";
  // applyProperties with no argument shows the mesh again.
  bolt->applyProperties(nullptr);
  EXPECT_TRUE(bolt->_mesh->hasFlag(NF_VISIBLE)) << "shown again on entry";
  EXPECT_EQ(-1, tell("disableElectricity"));
  EXPECT_EQ(-1, tell("enableElectricity"));
  EXPECT_TRUE(bolt->_mesh->hasFlag(NF_VISIBLE));
  EXPECT_EQ(nullptr, bolt->_sound.get()) << "no sound asked";
}

TEST_F(ElectricTest, TheSoundPlaysOnItsOwnEmitterAtHalfVolumeAndStops) {
  // The crackle written in SetUp is found under the gadget's sound name before any bolt begins.
  eSample* crackle = eAudio::getSample(eElectricity::kSoundName);
  ASSERT_NE(nullptr, crackle);
  eElectricity* bolt = makeBolt("  prop bolt.emitSound = true\n  prop bolt.maxZ = 600\n");
  eSndEmiterOmni* speaker = eKindCast<eSndEmiterOmni>(bolt->_emitter.get());
  ASSERT_NE(nullptr, speaker);
  // The emitter is the actor's child, and its inner radius is the box height, 600.
  EXPECT_STREQ("electr sound emiter", speaker->getName().c_str());
  EXPECT_EQ(actor, speaker->getParent());
  EXPECT_EQ(600, speaker->getInnerRadius());
  EXPECT_EQ(2000, speaker->getOuterRadius()) << "4h = 1200 is raised to 2000";

  const auto tell = [&](const char* name) { return bolt->handleMessage(eRef<eMsg>(new eMsg(eString(name)))); };
  EXPECT_EQ(-1, tell("enableElectricity"));
  ASSERT_EQ(1, speaker->soundCount());
  eSound* first = speaker->soundAt(0);
  EXPECT_EQ(crackle, first->getSample());
  // Each enable starts the crackle on the bolt's own emitter at volume 0.5.
  EXPECT_EQ(0.5f, first->getVolume());
  // A second enable ends the sound already playing and puts a new one in _sound.
  tell("enableElectricity");
  EXPECT_TRUE(first->isFinished()) << "a stopped loop would start again: the old one ends";
  EXPECT_FALSE(first->isStarted());
  eSound* second = bolt->_sound;
  ASSERT_NE(nullptr, second);
  EXPECT_NE(first, second);
  // disable ends the sound, drops the reference and hides the mesh.
  tell("disableElectricity");
  EXPECT_TRUE(second->isFinished());
  EXPECT_EQ(nullptr, bolt->_sound.get());
  EXPECT_FALSE(bolt->_mesh->hasFlag(NF_VISIBLE));

  // A big box: the outer radius is 4h.
  actor->end();
  bolt = makeBolt("  prop bolt.emitSound = true\n  prop bolt.maxZ = 1200\n");
  speaker = eKindCast<eSndEmiterOmni>(bolt->_emitter.get());
  ASSERT_NE(nullptr, speaker);
  EXPECT_EQ(1200, speaker->getInnerRadius());
  // Here 4h = 2400 with h = 600, half of maxZ 1200. For maxZ 600, h is 300, so 4h = 1200, which is
  // below 2000.
  EXPECT_EQ(2400, speaker->getOuterRadius());
}

TEST_F(ElectricDeathTest, ASegmentCountOutOfRangeOrABoundThatIsNotANumber) {
  // A segment count of 100000 is outside 1 to 1024, and begin aborts.
  EXPECT_DEATH(
      {
        prepareToDie();
        makeBolt("  prop bolt.numSegments = 100000\n");
      },
      "numSegments 100000: a bolt has 1 to 1024 segments\\.");
  EXPECT_DEATH(
      {
        prepareToDie();
        Actor* owner = new Actor(eString("nan"), scene);
        eRef<eElectricity> bolt = new eElectricity;
        bolt->_textureName = eString("fx/bolt.tga");
        bolt->_maxY = NAN;
        bolt->begin(owner, nullptr);
      },
      escaped("Electricity: min > max !"));
}

// Drawn along Z and seen from the side (Z up, X across) at one unit a pixel.
class ElectricDrawTest : public ElectricTest {
 protected:
  void SetUp() override {
    ElectricTest::SetUp();
    glwin::begin();
    // An orthographic view 64 units across, centred on the origin. The -90 degree turn about x
    // maps the bolt's z onto the screen's vertical.
    glMatrixMode(GL_PROJECTION);
    glOrtho(-32, 32, -32, 32, -100, 100);
    glRotatef(-90, 1, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    context = new eDrawContext;
    observer = new eObserver;
    // The observer sits at the identity transform, and the context draws for it.
    observer->setLocal(eSRP::identity());
    context->_observer = observer;
  }
  void TearDown() override {
    // The material and transform are cleared before the context is released.
    context->setMaterial(nullptr, 0);
    context->setTransform(nullptr);
    context->_observer = nullptr;
    context = nullptr;
    ElectricTest::TearDown();
  }
  // The bolt drawn at that scene time; the lit pixels, bottom row first.
  std::vector<uint32_t> draw(eElectricity* bolt, float time) {
    // The bolt's noise reads the scene time, so each draw can pick its moment.
    scene->_time = time;
    // The mesh draws in the actor's frame.
    context->setTransform(actor);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bolt->_mesh->draw(*context);
    std::vector<uint32_t> image;
    // Every pixel is read, bottom row first, so the images of two draws compare whole.
    for (int32_t y = 0; y < glwin::kSize; ++y)
      for (int32_t x = 0; x < glwin::kSize; ++x) image.push_back(glwin::pixel(x, y));
    return image;
  }
  eRef<eDrawContext> context;
  eRef<eObserver> observer;
};

TEST_F(ElectricDrawTest, TheBoltLightsOnlyItsWidenedBoxAndTwoSegmentsDrawItStraight) {
  eElectricity* bolt = makeBolt(
      "  prop bolt.numSegments = 8\n  prop bolt.radius = 8\n  prop bolt.width = 3\n"
      "  prop bolt.minZ = -24\n  prop bolt.maxZ = 24\n");
  const std::vector<uint32_t> early = draw(bolt, 0);
  const glwin::Bounds b = glwin::litBounds();
  ASSERT_LE(b.x0, b.x1) << "something is drawn";
  // Lit pixels stay within radius + width = 11 of the centre column 32. Vertically they stay
  // within the width 3 of the box's z -24 to 24, which is rows 8 to 56.
  EXPECT_GE(b.x0, 32 - 11) << "radius + width left of the box";
  EXPECT_LE(b.x1, 32 + 11);
  EXPECT_GE(b.y0, 32 - 24 - 3);
  EXPECT_LE(b.y1, 32 + 24 + 3);
  EXPECT_GT(b.x1 - b.x0, 6) << "the bolt swings";
  // 0.6 of 255 is 153, 0x99, added to black in each channel.
  EXPECT_NE(early.end(), std::find(early.begin(), early.end(), 0x999999u)) << "grey 0.6 added to black";
  EXPECT_NE(early, draw(bolt, 40)) << "the noise scrolls with the scene's time";
  actor->end();

  // Two segments: both are end segments, a straight strip 0.6 widths across
  // (the cross's other ribbon is seen edge on), the same at every time.
  bolt = makeBolt("  prop bolt.numSegments = 2\n  prop bolt.width = 10\n  prop bolt.minZ = -24\n  prop bolt.maxZ = 24\n");
  const std::vector<uint32_t> straight = draw(bolt, 0);
  const glwin::Bounds s = glwin::litBounds();
  EXPECT_EQ(32 - 3, s.x0);
  EXPECT_EQ(32 + 2, s.x1);
  EXPECT_EQ(8, s.y0) << "from the box's start";
  EXPECT_EQ(39, s.y1) << "to 2/3 of the way";
  EXPECT_EQ(straight, draw(bolt, 123));
}

}  // namespace
