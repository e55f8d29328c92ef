// Boid swarms: the boids made once from a template (by name, or the last
// child actor with the meshes' box), scattered at every begin, the eight
// lowest neighbours, the speed rules, the capped frame step, the box they
// never leave, their rotation, and the refused scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "core/lang/Ref.h"
#include "core/math/AxisAngle.h"
#include "core/math/Random.h"
#include "game/npc/Boids.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "scene/Cache.h"
#include "scene/Group.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "tests/support/search_folders.h"

inline eTransform* boidsTestHero = nullptr;

class BoidsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = new eScene;
    eScene::setCurrent(scene);
    savedHooks = theGameFlowHooks;
    savedSeed = g_randomSeed;
    theGameFlowHooks.getHero = [] { return static_cast<eNode*>(boidsTestHero); };
    g_randomSeed = 18;
  }
  void TearDown() override {
    for (Actor* actor : begun) actor->end();
    begun.clear();
    hero = nullptr;
    boidsTestHero = nullptr;
    scene = nullptr;
    Cache::clear();
    theGameFlowHooks = savedHooks;
    g_randomSeed = savedSeed;
    if (entered) {
      setBuildPath(oldBuildPath);
      folders.leave();
    }
    eScene::setCurrent(previous);
  }
  // "lvl/fish.ar": a scene with one group, what a boid's mesh file holds.
  void writeFishFile() {
    ASSERT_TRUE(folders.enter("boids"));
    entered = true;
    setBuildPath(eString("lvl/"));
    std::filesystem::create_directories(folders.root() + "lvl");
    eKeepCurrentScene keep;
    eRef<eScene> file = new eScene;
    new eGroup(eString("fin"), file.get());
    ASSERT_TRUE(eArchive::saveObject((folders.root() + "lvl/fish.ar").c_str(), file, kSceneFileVersion, false));
  }
  // The swarm actor at `at` with the gadget "swarm"; fill adds its children
  // before it begins.
  Actor* swarm(const std::string& lines, const ePoint3& at = {}, const std::function<void(Actor*)>& fill = {}) {
    Actor* actor = new Actor(eString("swarm"), scene.get());
    actor->_local.position = at;
    actor->computeWorld();
    if (fill) fill(actor);
    const std::string script = "?actor Swarm {\n  gadget eBoids swarm\n" + lines + "\n  default state Idle { }\n}\n";
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    EXPECT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    actor->reset(nullptr);
    begun.push_back(actor);
    return actor;
  }
  // A template actor and a mesh whose box is (-half, half) on every axis.
  static void meshAndFish(Actor* actor, float half) {
    new Actor(eString("fish"), actor);
    eTriMesh* mesh = new eTriMesh(eString("bounds"), actor, nullptr, eBox3{});
    mesh->setBox(eBox3{ePoint3(-half, -half, -half), ePoint3(half, half, half)});
  }
  static eBoids* boidsOf(Actor* actor) { return static_cast<eBoids*>(actor->findGadget(&eBoids::typeInfo)); }
  static void step(Actor* actor, float k) {
    actor->_lastStep = k;
    boidsOf(actor)->update(*actor);
  }
  void placeHero(const ePoint3& at) {
    hero = new eTransform(eString("hero"), nullptr);
    hero->_local.position = at;
    hero->computeWorld();
    boidsTestHero = hero.get();
  }
  static std::vector<ePoint3> positions(Actor* actor) {
    std::vector<ePoint3> out;
    for (const eBoids::Boid& b : boidsOf(actor)->boids()) out.push_back(b.node->getLocal().position);
    return out;
  }

  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene;
  eRef<eTransform> hero;
  std::vector<Actor*> begun;
  eGameFlowHooks savedHooks;
  uint32_t savedSeed = 0;
  SearchFolders folders;
  bool entered = false;
  eString oldBuildPath = getBuildPath();
};

TEST_F(BoidsTest, NamedTemplateMakesTheSwarmOnceAndEveryBeginScattersIt) {
  writeFishFile();
  Actor* actor = swarm(
      "  prop swarm.boidName = \"fish.ar\"\n  prop swarm.minX = -400\n  prop swarm.maxX = 400\n"
      "  prop swarm.minY = -400\n  prop swarm.maxY = 400\n  prop swarm.minZ = -100\n  prop swarm.maxZ = 100",
      {1000, 0, 50});
  eBoids* boids = boidsOf(actor);
  ASSERT_EQ(8, actor->childCount());
  for (int32_t i = 0; i < 8; ++i) {
    Actor* boid = eKindCast<Actor>(actor->childAt(i));
    ASSERT_NE(nullptr, boid);
    EXPECT_EQ(eString("rybeczka"), boid->getName());
    EXPECT_FALSE(boid->getFlags() & NF_SRP_INHERITANCE);
  }
  EXPECT_TRUE(boids->created());
  EXPECT_EQ(ePoint3(600, -400, -50), boids->box().min);
  EXPECT_EQ(ePoint3(1400, 400, 150), boids->box().max);
  const std::vector<ePoint3> first = positions(actor);
  ASSERT_EQ(8u, first.size());
  // Seed 18: the first draws 0.0015, 0.0699, 0.7306 give c + (400 r3, 400 r2, 200 r1).
  EXPECT_EQ(ePoint3(1292.2451171875f, 27.971628189086914f, 50.2972412109375f), first[0]);
  boids->begin(actor, actor->_activePath.states[0]);
  EXPECT_EQ(8, actor->childCount());
  const std::vector<ePoint3> again = positions(actor);
  ASSERT_EQ(8u, again.size());
  EXPECT_NE(first[0], again[0]);
  EXPECT_EQ(ePoint3(1251.078125f, 139.03384399414062f, 117.82050323486328f), again[0]);
}

TEST_F(BoidsTest, MeshModeTakesTheLastActorAndTheMeshesBox) {
  Actor* actor = swarm("  prop swarm.numBoids = 2", {1000, 0, 0}, [](Actor* a) {
    new Actor(eString("a"), a);
    eTriMesh* m1 = new eTriMesh(eString("m1"), a, nullptr, eBox3{});
    m1->setBox(eBox3{ePoint3(-100, -100, -50), ePoint3(100, 100, 50)});
    new Actor(eString("b"), a);
    eTriMesh* m2 = new eTriMesh(eString("m2"), a, nullptr, eBox3{});
    m2->setBox(eBox3{ePoint3(0, 0, 0), ePoint3(300, 300, 100)});
  });
  eBoids* boids = boidsOf(actor);
  EXPECT_EQ(ePoint3(900, -100, -50), boids->box().min);
  EXPECT_EQ(ePoint3(1300, 300, 100), boids->box().max);
  const char* const names[] = {"a", "b", "b", "b"};
  ASSERT_EQ(4, actor->childCount());
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(eString(names[i]), actor->childAt(i)->getName()) << i;
  EXPECT_EQ(4u, boids->boids().size());
  // Without a child actor there is no template: nothing is made or moved.
  Actor* empty = swarm("", {}, [](Actor* a) {
    eTriMesh* m = new eTriMesh(eString("m"), a, nullptr, eBox3{});
    m->setBox(eBox3{ePoint3(-100, -100, -50), ePoint3(100, 100, 50)});
  });
  EXPECT_EQ(0, empty->childCount());
  EXPECT_FALSE(boidsOf(empty)->created());
  placeHero({0, 0, 0});
  step(empty, 1);
  EXPECT_TRUE(boidsOf(empty)->boids().empty());
}

TEST_F(BoidsTest, NeighboursAreTheEightLowestInRange) {
  Actor* actor = swarm("  prop swarm.numBoids = 11", {}, [](Actor* a) { meshAndFish(a, 2000); });
  eBoids* boids = boidsOf(actor);
  ASSERT_EQ(12u, boids->boids().size());
  for (int32_t i = 0; i < 12; ++i) boids->boids()[size_t(i)].node->_local.position = ePoint3(float(i) * 10, 0, 0);
  const struct {
    float x1;
    std::vector<int32_t> want;
  } cases[] = {
      {10, {0, 1, 2, 4, 5, 6, 7, 8}},
      // Exactly the neighbourhood (512) from boid 3 is out; just inside is in.
      {30 + 512, {0, 2, 4, 5, 6, 7, 8, 9}},
      {30 + 511.9f, {0, 1, 2, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x1);
    boids->boids()[1].node->_local.position.x = c.x1;
    boids->findNeighbours(3);
    EXPECT_EQ(c.want, std::vector<int32_t>(boids->neighbours(), boids->neighbours() + boids->neighbourCount()));
  }
}

TEST_F(BoidsTest, SpeedFactorRules) {
  // Turns change no speed here: only the face, hero and bound rules act.
  Actor* actor = swarm("  prop swarm.hardTurnSpeedIncrease = 0\n  prop swarm.easyTurnSpeedDecrease = 0", {},
                       [](Actor* a) { meshAndFish(a, 1000); });
  eBoids* boids = boidsOf(actor);
  ASSERT_EQ(9u, boids->boids().size());
  const struct {
    ePoint3 at;
    float speed;
    ePoint3 hero;
    float after;
  } cases[] = {
      {{0, 0, 0}, 1, {0, 0, 900}, 1},
      {{0, 0, 0}, 0.9f, {0, 0, 900}, 0.91f},
      {{0, 0, 0}, 1.5f, {0, 0, 900}, 1.49f},
      // |B| 0.6662 beyond 0.5 slows; 0.4757 at 2.1 from the face does not.
      {{-998.5f, 0, 0}, 1, {0, 0, 900}, 0.99f},
      {{-997.9f, 0, 0}, 1, {0, 0, 900}, 1},
      // Within the hero radius: 32 / distance, at least 0.01, at most 1.
      {{0, 0, 0}, 1, {64, 0, 0}, 1.5f},
      {{0, 0, 0}, 1, {16, 0, 0}, 2},
      {{0, 0, 0}, 1, {0, 0, 255}, 1.12549f},
      {{0, 0, 0}, 1.5f, {8, 0, 0}, 2},
      // On the hero: no flight direction; below 1 the bound rule adds 0.01.
      {{0, 0, 0}, 0.5f, {0, 0, 0}, 1.51f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.x * 1000 + c.hero.x + c.hero.z);
    for (size_t i = 0; i < boids->boids().size(); ++i) {
      eBoids::Boid& b = boids->boids()[i];
      // The others far off and out of each other's range.
      b.node->_local.position = i == 0 ? c.at : ePoint3(900, -900 + 200 * float(i), 900);
      b.direction = ePoint3(0, -1, 0);
      b.speed = i == 0 ? c.speed : 1;
    }
    placeHero(c.hero);
    step(actor, 1);
    const eBoids::Boid& b = boids->boids()[0];
    EXPECT_NEAR(c.after, b.speed, 1e-5f);
    EXPECT_TRUE(std::isfinite(b.direction.x) && std::isfinite(b.direction.y) && std::isfinite(b.direction.z));
    EXPECT_NEAR(c.after, b.node->getRate(), 1e-5f);
    // Each boid's rate is offset by its index: no two flap in step.
    const eBoids::Boid& third = boids->boids()[2];
    EXPECT_NEAR(third.speed + 0.02f, third.node->getRate(), 1e-5f);
  }
}

TEST_F(BoidsTest, FrameStepAboveTheCapActsAsTheCap) {
  Actor* actor = swarm("  prop swarm.numBoids = 7", {}, [](Actor* a) { meshAndFish(a, 600); });
  eBoids* boids = boidsOf(actor);
  State* state = actor->_activePath.states[0];
  const auto run = [&](float k) {
    g_randomSeed = 5;
    boids->begin(actor, state);
    for (int32_t t = 0; t < 10; ++t) step(actor, k);
    return positions(actor);
  };
  placeHero({100, 50, 0});
  const std::vector<ePoint3> capped = run(1.1f), slow = run(3), plain = run(1);
  EXPECT_EQ(capped, slow);
  EXPECT_NE(capped, plain);
  // No hero: the swarm stands still.
  hero = nullptr;
  boidsTestHero = nullptr;
  step(actor, 1);
  EXPECT_EQ(plain, positions(actor));
}

TEST_F(BoidsTest, ThousandTicksStayInTheShrunkBox) {
  Actor* actor = swarm("  prop swarm.numBoids = 15", {}, [](Actor* a) { meshAndFish(a, 500); });
  eBoids* boids = boidsOf(actor);
  g_randomSeed = 1234;
  boids->begin(actor, actor->_activePath.states[0]);
  placeHero({0, 0, 0});
  const eBox3 box = boids->box();
  for (int32_t t = 0; t < 1000; ++t) {
    // The hero circles through the swarm.
    hero->_local.position = ePoint3(400 * std::cos(float(t) * 0.02f), 400 * std::sin(float(t) * 0.02f), 0);
    hero->computeWorld();
    step(actor, t % 7 == 0 ? 2.5f : 1);
    for (const eBoids::Boid& b : boids->boids()) {
      const ePoint3 p = b.node->getLocal().position;
      ASSERT_TRUE(p.x >= box.min.x + 1 && p.x <= box.max.x - 1 && p.y >= box.min.y + 1 && p.y <= box.max.y - 1 &&
                  p.z >= box.min.z + 1 && p.z <= box.max.z - 1)
          << t << ": " << p.x << " " << p.y << " " << p.z;
      ASSERT_TRUE(b.speed >= 0.5f && b.speed <= 2) << t << ": " << b.speed;
    }
  }
}

TEST_F(BoidsTest, RotationFollowsTheDirection) {
  Actor* actor = swarm("", {}, [](Actor* a) { meshAndFish(a, 1000); });
  eBoids* boids = boidsOf(actor);
  placeHero({0, 0, 900});
  for (size_t i = 0; i < boids->boids().size(); ++i)
    boids->boids()[i].node->_local.position = i == 0 ? ePoint3() : ePoint3(900, -900 + 200 * float(i), 900);
  // Straight up: no horizontal length, so no pitch: the yaw of a zero
  // heading alone.
  boids->boids()[0].direction = ePoint3(0, 0, 1);
  step(actor, 1);
  const eBoids::Boid& b = boids->boids()[0];
  EXPECT_EQ(ePoint3(0, 0, 1), b.direction);
  EXPECT_EQ(ePoint3(0, 0, 20), b.node->getLocal().position);
  EXPECT_EQ((eAxisAngle{ePoint3(0, 0, 1), 32767}.toQuat()), b.node->getLocal().rotation);
}

TEST_F(BoidsTest, OutsideTheBoxTheFaceForcePushesFurtherOut) {
  // Kept as designed: both face terms share a sign outside; the clamp
  // brings the boid back to the shrunk box.
  Actor* actor = swarm("  prop swarm.dirInterpolation = 1", {}, [](Actor* a) { meshAndFish(a, 1000); });
  eBoids* boids = boidsOf(actor);
  placeHero({0, 0, 900});
  for (size_t i = 0; i < boids->boids().size(); ++i)
    boids->boids()[i].node->_local.position = i == 0 ? ePoint3(-1010, 0, 0) : ePoint3(900, -900 + 200 * float(i), 900);
  step(actor, 1);
  const eBoids::Boid& b = boids->boids()[0];
  EXPECT_LT(b.direction.x, -0.99f);
  EXPECT_EQ(-999, b.node->getLocal().position.x);
}

TEST_F(BoidsTest, RefusedScriptsAreFatal) {
  // The named mode's default box is a point.
  EXPECT_DEATH(swarm("  prop swarm.boidName = \"fish.ar\""), "boid box \\(0 0 0\\)-\\(0 0 0\\) is thinner than 2");
  EXPECT_DEATH(swarm("  prop swarm.numBoids = 100000", {}, [](Actor* a) { meshAndFish(a, 500); }),
               "numBoids 100000 is above 256");
  const std::string box = "  prop swarm.maxX = 500\n  prop swarm.maxY = 500\n  prop swarm.maxZ = 500\n";
  EXPECT_DEATH(swarm(box + "  prop swarm.boidName = \"a}b\""), "boidName \"a}b\" is not a mesh file name");
  EXPECT_DEATH(swarm(box + "  prop swarm.boidName = \"fish\\\" }\""), "is not a mesh file name");
  Actor* actor = swarm("", {}, [](Actor* a) { meshAndFish(a, 500); });
  EXPECT_DEATH(boidsOf(actor)->status(eString("anything"), nullptr), "Undefined status anything");
}

// The turn rule alone: steering straight back raises the speed factor by
// 0.04 k, straight ahead lowers it by 0.3 k (cohesion toward one neighbour
// behind or ahead is the only steering).
TEST_F(BoidsTest, TurningBackSpeedsUpAndTurningAheadSlowsDown) {
  Actor* actor = swarm("  prop swarm.separation = 0\n  prop swarm.aligement = 0\n  prop swarm.boundInfluence = 0", {},
                       [](Actor* a) { meshAndFish(a, 1000); });
  eBoids* boids = boidsOf(actor);
  const struct {
    float neighbourY;  // the boid flies along -Y
    float k;
    float after;
  } cases[] = {{100, 1, 1.04f}, {-100, 1, 0.7f}, {100, 0.5f, 1.02f}, {-100, 0.5f, 0.85f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.neighbourY * c.k);
    for (size_t i = 0; i < boids->boids().size(); ++i) {
      eBoids::Boid& b = boids->boids()[i];
      b.node->_local.position = i == 0 ? ePoint3() : i == 1 ? ePoint3(0, c.neighbourY, 0)
                                                            : ePoint3(900, -900 + 200 * float(i), 900);
      b.direction = ePoint3(0, -1, 0);
      b.speed = 1;
    }
    placeHero({0, 0, 900});
    step(actor, c.k);
    EXPECT_NEAR(c.after, boids->boids()[0].speed, 1e-5f);
  }
}
