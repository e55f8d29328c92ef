// Footprints and footstep dust: the surface decides the dust and whether a
// print is left, stamping in place is limited, the ring is reused, prints
// follow moving ground and lie on slopes, and the trace finds the ground
// without the hero's ground memory. The print mesh and the dust effects are
// scene files written by the tests.
#include "particle/FootPrints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "collision/ALBox.h"
#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "core/lang/Msg.h"
#include "game/hero/History.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "particle/ParticleEmiter.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "tests/collision/mesh_fixture.h"
#include "tests/support/death_output.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"

namespace {

// Sound tags put on the ground materials; of these, the tests expect prints on snow and sand only.
constexpr uint16_t kGrass = 0, kSand = 1, kWood = 0x1000, kSnow = 0x8000;

// A square of 2000 at height z, of the sound tag's material, under parent.
eTriMesh* groundOf(const char* name, eGroup* parent, uint16_t tag, float z = 0) {
  // A square 2000 across at height z, made of two triangles sharing the b to c edge.
  eMaterial* material = new eMaterial(nullptr);
  material->_surface.soundTag = tag;
  const ePoint3 a(-1000, -1000, z), b(1000, -1000, z), c(-1000, 1000, z), d(1000, 1000, z);
  return meshOf(name, parent, triangleSet({{a, b, c}, {b, d, c}}), material);
}

class FootPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window is begun first so the prints can be prepared for drawing.
    glwin::begin();  // the prints are prepared for drawing
    scene = new eScene;
    eScene::setCurrent(scene);
    ASSERT_TRUE(folders.enter("footprint"));
    // The print mesh is looked up under the build path, where step.ar is written below.
    setBuildPath(eString("lvl/"));
    // Keeps the test scene current while the print and dust scenes are built and saved.
    eKeepCurrentScene keep;
    // The print: a decal mesh with a collision box, beside a marker node.
    eRef<eScene> print = new eScene;
    eGroup* decal = new eGroup(eString("decal"), print);
    new eTransform(eString("marker"), decal);
    eTriMesh* sole = meshOf("sole", decal, {{ePoint3(-2, -3, 0), ePoint3(2, -3, 0), ePoint3(0, 3, 0)}});
    // The sole carries a collision box, which the begun gadget must drop.
    new eALBox(sole, eBox3{{-2, -3, -1}, {2, 3, 1}});
    std::filesystem::create_directories(folders.root() + "lvl");
    std::filesystem::create_directories(folders.root() + "particle");
    ASSERT_TRUE(eArchive::saveObject((folders.root() + "lvl/step.ar").c_str(), print, kSceneFileVersion, false));
    // One dust file per surface, each holding a single point emitter named after it, grassPuff or
    // snowPuff.
    for (const char* surface : {"grass", "snow"}) {
      eRef<eScene> file = new eScene;
      ePointEmiter* puff = new ePointEmiter;
      puff->setName(eString(surface) + "Puff");
      file->attachChild(puff, -1);
      const std::string path = folders.root() + "particle/" + surface + "Dust.ar";
      ASSERT_TRUE(eArchive::saveObject(path.c_str(), file, kSceneFileVersion, false));
    }
  }
  void TearDown() override {
    // Begun actors are ended before the scene reference goes, then the cache, build path, folders
    // and current scene are put back.
    for (Actor* actor : begun) actor->end();
    begun.clear();
    scene = nullptr;
    Cache::clear();
    setBuildPath(oldBuildPath);
    folders.leave();
    eScene::setCurrent(previous);
  }
  // The actor "zib" at the origin with its feet 5 to each side, 2 up,
  // bound to a script with the footprints (and the ground memory), begun.
  Actor* zib(bool withHistory, const std::string& props = "") {
    actor = new Actor(eString("zib"), scene);
    for (const char* foot : {"footL", "footR"}) {
      eTransform* t = new eTransform(eString(foot), actor);
      // The fifth letter of the bone name, 'L' or 'R', puts the foot at x -5 or 5.
      t->_local.position = ePoint3(foot[4] == 'L' ? -5.0f : 5.0f, 0, 2);
    }
    // The ground-memory gadget is optional; secondFoot lets a test name a bone that does not
    // exist.
    const std::string script = std::string("?actor Zib {\n") + (withHistory ? "  gadget eHistory history\n" : "") +
                                "  gadget eFootPrints fp\n  prop fp.boneName1 = \"footL\"\n"
                                "  prop fp.boneName2 = \"" + secondFoot + "\"\n  prop fp.meshName = \"step.ar\"\n"
                                "  prop fp.grassParticleName = \"grassDust.ar\"\n"
                                "  prop fp.snowParticleName = \"snowDust.ar\"\n" +
                                props + "  default state Walk { }\n}\n";
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actor->begin();
    // Recorded so TearDown ends the actor if the test does not.
    begun.push_back(actor);
    actor->reset(nullptr);
    prints = static_cast<eFootPrints*>(actor->findGadget(&eFootPrints::typeInfo));
    // history stays null when the script has no ground-memory gadget.
    history = static_cast<eHistory*>(actor->findGadget(&eHistory::typeInfo));
    return actor;
  }
  // The actor moved (and turned by yaw degrees), its feet brought along.
  void moveTo(float x, float y = 0) {
    actor->_local.position = ePoint3(x, y, 0);
    // The bound is marked dirty and the scene updated one time unit on, so the feet's world places
    // follow the actor.
    actor->markBoundDirty();
    time += 1;
    scene->update(1, time);
  }
  int32_t step(int32_t foot = 0) {
    // Foot 0 sends addFoot1, for the bone footL; any other value sends addFoot2.
    eRef<eMsg> m = new eMsg(eString(foot == 0 ? "addFoot1" : "addFoot2"));
    return prints->handleMessage(m);
  }
  int32_t printsOnGround() const {
    int32_t n = 0;
    // A ring entry counts as printed only while it hangs under some parent.
    for (int32_t i = 0; i < prints->_prints.count; ++i) n += prints->_prints[i]->getParent() != nullptr;
    return n;
  }
  // Which dust effects play (unpaused), after all were paused.
  std::string dustPlayed() const {
    // Gives, for example, "footL:grassPuff" or an empty string when no dust plays.
    std::string out;
    for (const char* foot : {"footL", "footR"})
      for (const char* puff : {"grassPuff", "snowPuff"}) {
        auto* e = static_cast<eParticleEmiter*>(
            findNodeByNameAndType(actor->findChild(eString(foot)), eString(puff), &eParticleEmiter::typeInfo));
        if (e && !e->isPaused()) out += std::string(out.empty() ? "" : " ") + foot + ":" + puff;
      }
    return out;
  }
  void pauseDust() const {
    for (const char* foot : {"footL", "footR"})
      for (const char* puff : {"grassPuff", "snowPuff"})
        if (auto* e = static_cast<eParticleEmiter*>(findNodeByNameAndType(
                actor->findChild(eString(foot)), eString(puff), &eParticleEmiter::typeInfo)))
          e->setPaused(true);
  }

  // Taken when the fixture is built, before SetUp makes the test scene current.
  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene;
  SearchFolders folders;
  eString oldBuildPath = getBuildPath();
  std::string secondFoot = "footR";
  std::vector<Actor*> begun;
  Actor* actor = nullptr;
  eFootPrints* prints = nullptr;
  eHistory* history = nullptr;
  float time = 0;
};

using FootPrintDeathTest = FootPrintTest;

TEST_F(FootPrintTest, BeginBuildsTheRingOfPreparedPrintsAndHangsTheDustOnBothFeet) {
  // Three prints ask for a ring of four entries, the template being one of them.
  zib(true, "  prop fp.numPrints = 3\n");
  ASSERT_EQ(4, prints->_prints.count) << "three copies and the template";
  EXPECT_EQ(history, prints->_history);
  for (int32_t i = 0; i < 4; ++i) {
    eTransform* print = prints->_prints[i];
    EXPECT_STREQ("footprintXform", print->getName().c_str());
    EXPECT_EQ(nullptr, print->getParent()) << "not on the ground before a step";
    EXPECT_TRUE(print->hasFlag(NF_NO_COMMIT));
    ASSERT_EQ(1, print->childCount()) << "the mesh alone, out of its file";
    eTriMesh* sole = eKindCast<eTriMesh>(print->childAt(0));
    ASSERT_NE(nullptr, sole);
    EXPECT_EQ(nullptr, sole->getALBox());
    EXPECT_TRUE(sole->hasFlag(NF_NO_COMMIT));
    // Every entry holds its own mesh, not a shared one.
    for (int32_t j = 0; j < i; ++j) EXPECT_NE(prints->_prints[j]->childAt(0), sole);
  }
  for (const char* foot : {"footL", "footR"}) {
    eGroup* bone = static_cast<eGroup*>(actor->findChild(eString(foot)));
    // Only grass and snow name a dust file, so each foot holds exactly those two effects.
    ASSERT_EQ(2, bone->childCount()) << "grass, then snow; no name, no dust";
    EXPECT_NE(nullptr, findNodeByNameAndType(bone->childAt(0), eString("grassPuff"), &eParticleEmiter::typeInfo));
    EXPECT_NE(nullptr, findNodeByNameAndType(bone->childAt(1), eString("snowPuff"), &eParticleEmiter::typeInfo));
  }
  EXPECT_EQ(eScene::getCurrent(), scene.get());

  // Ending empties the ring and takes the dust off the feet.
  actor->end();
  begun.clear();
  EXPECT_EQ(0, prints->_prints.count);
  EXPECT_EQ(0, static_cast<eGroup*>(actor->findChild(eString("footL")))->childCount());
}

TEST_F(FootPrintTest, TheGroundsTagChoosesTheDustAndOnlySnowAndSandTakePrints) {
  zib(true);
  eGroup* world = new eGroup(eString("world"), scene);
  // One surface record, reused by every case with the tag it needs.
  eSurfaceInfo remembered;
  const struct {
    const char* what;
    int32_t memory;  // the ground memory's tag, -1: no surface record
    uint16_t traced;  // the tag of the ground the trace finds
    int32_t foot;
    const char* dust;
    int32_t printed;
  } cases[] = {
      {"grass", kGrass, kGrass, 0, "footL:grassPuff", 0},
      {"snow, second foot", kSnow, kSnow, 1, "footR:snowPuff", 1},
      {"sand has no dust", kSand, kSand, 0, "", 1},
      {"wood without a name", kWood, kWood, 0, "", 0},
      {"no surface record", -1, kSnow, 0, "", 0},
      {"remembered snow over traced grass", kSnow, kGrass, 0, "footL:snowPuff", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh ground each case, detached at its end.
    eTriMesh* ground = groundOf("ground", world, c.traced);
    remembered.soundTag = uint16_t(c.memory);
    history->setGeoParent(ground);
    history->setGroundSurface(c.memory < 0 ? nullptr : &remembered);
    // Restarting takes earlier prints off the ground and lifts the stamping limit.
    prints->restart();
    // Pausing first means only this step's dust shows as playing.
    pauseDust();
    EXPECT_EQ(1, step(c.foot));
    EXPECT_EQ(c.dust, dustPlayed());
    EXPECT_EQ(c.printed, printsOnGround());
    ground->detachFromParent();
  }
  // Without a ground node nothing happens at all.
  history->setGeoParent(nullptr);
  history->setGroundSurface(&remembered);
  pauseDust();
  step();
  EXPECT_EQ("", dustPlayed());
}

TEST_F(FootPrintTest, StampingInPlacePrintsThreeTimesMoreUntilTheActorMoves16) {
  zib(true, "  prop fp.offsetX = 3\n");
  eTriMesh* ground = groundOf("snow", scene, kSnow);
  eSurfaceInfo snow;
  snow.soundTag = kSnow;
  history->setGeoParent(ground);
  history->setGroundSurface(&snow);
  moveTo(0);
  // The first print after the restart, then three within 16 of it.
  const int32_t expected[] = {1, 2, 3, 4, 4, 4};
  for (int32_t k = 0; k < 6; ++k) {
    step(k % 2);
    EXPECT_EQ(expected[k], printsOnGround()) << "stamp " << k + 1;
  }
  // 15.9 from the last print still counts as stamping in place.
  moveTo(15.9f);
  step();
  EXPECT_EQ(4, printsOnGround()) << "15.9 from the last print";
  // 16 is far enough: a print is left and the count of close stamps returns to 0.
  moveTo(16);
  step();
  EXPECT_EQ(5, printsOnGround()) << "16 from it";
  EXPECT_EQ(0, prints->_closeCount);
  // On flat ground at the foot, 3 along the actor's x, 4 up.
  eTransform* last = prints->_prints[4];
  EXPECT_EQ(scene.get(), last->getParent());
  // x is the actor's 16, the left foot's -5 and offsetX's 3: 14.
  EXPECT_EQ(ePoint3(16 - 5 + 3, 0, 4), last->_local.position);
  EXPECT_EQ(1, last->_local.scale);
  EXPECT_FALSE(last->hasFlag(NF_UPDATED));

  // Restart lifts every print, and the next step prints without any distance from the last.
  prints->restart();
  EXPECT_EQ(0, printsOnGround());
  step();
  EXPECT_EQ(1, printsOnGround()) << "after a restart the next step prints wherever it is";
}

TEST_F(FootPrintTest, TheTwentySecondPrintReusesTheFirstEntry) {
  zib(true);
  eTriMesh* ground = groundOf("snow", scene, kSnow);
  eSurfaceInfo snow;
  snow.soundTag = kSnow;
  history->setGeoParent(ground);
  history->setGroundSurface(&snow);
  // Steps 20 apart, more than 16, so every one prints; 21 steps fill the default ring and the next
  // index wraps to 0.
  for (int32_t k = 0; k < 21; ++k) {
    moveTo(20.0f * float(k));
    step(0);
  }
  EXPECT_EQ(21, printsOnGround());
  EXPECT_EQ(0, prints->_nextPrint);
  EXPECT_EQ(-5, prints->_prints[0]->_local.position.x);
  // The 22nd print reuses entry 0, moving it from -5 to 420 - 5.
  moveTo(420);
  step(0);
  EXPECT_EQ(21, printsOnGround());
  EXPECT_EQ(415, prints->_prints[0]->_local.position.x) << "the oldest print moved";
  EXPECT_EQ(15, prints->_prints[1]->_local.position.x);
  EXPECT_EQ(1, prints->_nextPrint);
}

TEST_F(FootPrintTest, APrintRidesOnItsGroundsTransformAndLiesOnTheSlope) {
  zib(true);
  eTransform* lift = new eTransform(eString("lift"), scene);
  lift->_local.position = ePoint3(0, 0, -10);
  // Rising 1 in x per 2: the ground through (0, 0, 0) of the lift.
  const ePoint3 a(-100, -100, -50), b(100, -100, 50), c(-100, 100, -50), d(100, 100, 50);
  eMaterial* material = new eMaterial(nullptr);
  material->_surface.soundTag = kSnow;
  eTriMesh* slope = meshOf("slope", lift, triangleSet({{a, b, c}, {b, d, c}}), material);
  eSurfaceInfo snow;
  snow.soundTag = kSnow;
  history->setGeoParent(slope);
  history->setGroundSurface(&snow);
  moveTo(0);
  // Foot 2 stands at (5, 0, 2); the ground under it lies at 2.5 - 10.
  step(1);
  ASSERT_EQ(1, printsOnGround());
  eTransform* print = prints->_prints[0];
  EXPECT_EQ(lift, print->getParent());
  // The print hangs under the lift, so its world is its local place composed with the lift's.
  const eSRP world = print->_local * lift->getWorld();
  EXPECT_NEAR(5, world.position.x, 1e-4f);
  EXPECT_NEAR(-7.5f + 4, world.position.z, 1e-4f);
  // Drawn where it lies: its world is set as it is placed.
  EXPECT_NEAR(5, print->getWorld().position.x, 1e-4f);
  EXPECT_NEAR(-7.5f + 4, print->getWorld().position.z, 1e-4f);
  const ePoint3 up = world.rotation.rotate(ePoint3(0, 0, 1));
  // The normal of z = x / 2 is (-1, 0, 2) over the root of 5; the print's up must match it.
  const ePoint3 normal = ePoint3(-1, 0, 2) * (1 / std::sqrt(5.0f));
  EXPECT_NEAR(normal.x, up.x, 1e-3f);
  EXPECT_NEAR(normal.y, up.y, 1e-3f);
  EXPECT_NEAR(normal.z, up.z, 1e-3f);

  // The lift rises 30: the print goes with it.
  lift->_local.position = ePoint3(0, 0, 20);
  moveTo(0);
  const eSRP moved = print->_local * lift->getWorld();
  EXPECT_NEAR(-7.5f + 4 + 30, moved.position.z, 1e-4f);
  EXPECT_NEAR(5, moved.position.x, 1e-4f);
}

TEST_F(FootPrintTest, WithoutGroundMemoryTheActorsCollidersAreTracedAndNoDustPlays) {
  zib(false);
  ASSERT_EQ(nullptr, prints->_history);
  eGroup* world = new eGroup(eString("world"), scene);
  // The actor's collision box, whose overlap list is filled by hand as the grounds to trace.
  eALBox* box = new eALBox(actor, eBox3{{-10, -10, 0}, {10, 10, 20}});
  for (const uint16_t tag : {kGrass, kSnow}) {
    SCOPED_TRACE(tag);
    eTriMesh* ground = groundOf("ground", world, tag);
    box->_overlaps.append(ground);
    prints->restart();
    pauseDust();
    step();
    EXPECT_EQ("", dustPlayed());
    // With no ground memory no dust plays, but snow under the box still takes a print.
    EXPECT_EQ(tag == kSnow ? 1 : 0, printsOnGround());
    box->_overlaps.clear();
    ground->detachFromParent();
  }
  // Released while begun, with a print down: the gadget ends as the actor
  // dies and takes the print off the ground.
  eTriMesh* ground = groundOf("ground", world, kSnow);
  box->_overlaps.append(ground);
  step();
  box->_overlaps.clear();
  EXPECT_EQ(2, printsOnGround()) << "the one of the snow case and this one";
  const auto printsInScene = [&] {
    int32_t n = 0;
    // Only the scene's own children are counted, where the prints go when the ground's group is
    // not a transform.
    for (int32_t i = 0; i < scene->childCount(); ++i) n += scene->childAt(i)->getName() == eString("footprintXform");
    return n;
  };
  EXPECT_EQ(2, printsInScene()) << "under the ground's transform, the scene";
  // Cleared so TearDown does not end the actor again after it has died.
  begun.clear();
  // Detaching the actor ends the gadget, which takes both prints off the scene.
  actor->detachFromParent();
  EXPECT_EQ(0, printsInScene());
}

TEST_F(FootPrintDeathTest, AnOversizedRingAndAMissingFootAreFatal) {
  // A ring larger than 256 prints is fatal at begin.
  EXPECT_DEATH(
      {
        prepareToDie();
        zib(true, "  prop fp.numPrints = 100000\n");
      },
      escaped("numPrints 100000: a ring holds at most 256 footprints"));
  // A bone name that matches no node under the actor is fatal, naming the actor and the bone.
  EXPECT_DEATH(
      {
        prepareToDie();
        secondFoot = "toe";
        zib(true);
      },
      escaped("eFootPrints: actor zib: node \"toe\" not found. !"));
}

}  // namespace
