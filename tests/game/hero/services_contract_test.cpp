// What hero movement, the cameras and the gameplay gadgets take for granted
// of the services below them, one table a service family: scalar and
// horizontal helpers, the scene graph, the script system and the surface
// kinds. A change to any of these is a change to every mode built on them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/math/Helpers.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Float.h"
#include "jix/Namespace.h"
#include "render/SurfaceInfo.h"
#include "scene/Cache.h"
#include "scene/GeoSet.h"
#include "scene/ProcGeo.h"
#include "scene/Scene.h"

namespace {

constexpr float kContractPi = 3.14159265f;

// Each row evaluates its helper while the table is built and is checked against the expected value
// within its own tolerance; a tolerance of 0 demands an exact result. Example: deadZone(0.15, 0.1)
// is (0.15 - 0.1) / (1 - 0.1) = 0.0555556, and the negative input keeps its sign. Eases of 10 and
// 40 must give what 0.2 and 0.8 give, zero eases leave t unchanged, wrapAngle takes off a single
// 2π, rotateZ carries +y onto +x, and points 0.0005 apart give a line of length exactly 0.
TEST(ServicesContractTest, ScalarAndHorizontalHelpers) {
  struct Case {
    const char* what;
    float actual, expected, tolerance;
  } cases[] = {
      {"clamp(5, 0, 3)", clamp(5, 0, 3), 3, 0},
      {"clamp(-1, 0, 3)", clamp(-1, 0, 3), 0, 0},
      {"deadZone(0.15, 0.1)", deadZone(0.15f, 0.1f), 0.0555556f, 1e-6f},
      {"deadZone(-0.15, 0.1)", deadZone(-0.15f, 0.1f), -0.0555556f, 1e-6f},
      {"easeInOut(0.5, 0.5, 0.5)", easeInOut(0.5f, 0.5f, 0.5f), 0.5f, 1e-6f},
      {"easeInOut(0.25, 0.5, 0.5)", easeInOut(0.25f, 0.5f, 0.5f), 0.125f, 1e-6f},
      {"easeInOut(0.1, 10, 40)", easeInOut(0.1f, 10, 40), easeInOut(0.1f, 0.2f, 0.8f), 1e-6f},
      {"easeInOut(0.7, 10, 40)", easeInOut(0.7f, 10, 40), easeInOut(0.7f, 0.2f, 0.8f), 1e-6f},
      {"easeInOut(0.3, 0, 0)", easeInOut(0.3f, 0, 0), 0.3f, 1e-6f},
      {"wrapAngle(1.5π)", wrapAngle(1.5f * kContractPi), -0.5f * kContractPi, 1e-6f},
      {"wrapAngle(3π), once only", wrapAngle(3 * kContractPi), kContractPi, 1e-5f},
      {"rotateZ((0,1,0), π/2).x", rotateZ(ePoint3(0, 1, 0), kContractPi / 2).x, 1, 1e-6f},
      {"rotateZ((0,1,0), π/2).y", rotateZ(ePoint3(0, 1, 0), kContractPi / 2).y, 0, 1e-6f},
      {"lineThroughPoints2D 0.0005 apart", length2D(lineThroughPoints2D(ePoint3(1, 1, 0), ePoint3(1.0005f, 1, 0))),
       0, 0},
  };
  // The row's label is printed on failure, so a broken helper is named without counting rows.
  for (const Case& c : cases) EXPECT_NEAR(c.expected, c.actual, c.tolerance) << c.what;
}

// A node's path joins its ancestors' names with "::", and a no-collide mask of 255 takes a node
// out of every query while 254 leaves it colliding.
TEST(ServicesContractTest, SceneGraph) {
  // Only the root is held by an eRef; b and c are built under it by passing their parent.
  eRef<eGroup> a = new eGroup(eString("a"), nullptr);
  eGroup* b = new eGroup(eString("b"), a);
  eNode* c = new eNode(eString("c"), b);
  EXPECT_STREQ("a::b::c", c->getPath().c_str());
  c->setNoCollideFlags(255);
  EXPECT_FALSE(c->hasCollision()) << "255 leaves every query";
  c->setNoCollideFlags(254);
  EXPECT_TRUE(c->hasCollision());

  // A private copy of a cached object that someone else holds.
  eKeepCurrentScene keep;
  eRef<eScene> scene = new eScene;
  const eCacheLoader loader = [](const char*) -> eRef<eRefCounter> { return new eGroup(eString("cached"), nullptr); };
  // The same cache key is asked for twice: the shared object and the private copy must be distinct
  // objects, and the copy must still be what the loader builds.
  eRef<eRefCounter> shared = Cache::getShared(eString("contract.ar"), loader);
  eRef<eRefCounter> copy = Cache::getPrivate(eString("contract.ar"), loader);
  EXPECT_NE(shared.get(), copy.get());
  EXPECT_STREQ("cached", eKindCast<eGroup>(copy.get())->getName().c_str());
  // Both references are dropped before the cache is cleared, so nothing this test loaded stays
  // behind in it.
  shared = nullptr;
  copy = nullptr;
  Cache::clear();

  // The master camera's plane: half-sizes 32 and 32, corners at ±32.
  eRef<egeo::Plane> plane = new egeo::Plane(eString("Plane"), nullptr, nullptr, 32, 32, true, 1, 2);
  const eGeoSet& set = *plane->getGeoSet();
  // Every vertex has |x| = |y| = 32 and z = 0, so the plane lies flat in z = 0 and the vertices
  // sit only at its corners.
  for (int32_t v = 0; v < set._vertexCount; ++v) {
    const ePoint4& p = set._positions[0]->data[v];
    EXPECT_EQ(32, std::fabs(p.x)) << v;
    EXPECT_EQ(32, std::fabs(p.y)) << v;
    EXPECT_EQ(0, p.z) << v;
  }
}

TEST(ServicesContractTest, ScriptSystem) {
  // The global seed is saved and put back, so the random sequence other tests see does not depend
  // on this one.
  const uint32_t oldSeed = g_randomSeed;
  g_randomSeed = 0;
  EXPECT_FLOAT_EQ(2531011.0f / 4294967296.0f, nextRandom()) << "0.000589 from seed 0";
  // Checks that the 0.000589 quoted in the message above really is that fraction.
  EXPECT_NEAR(0.000589f, 2531011.0f / 4294967296.0f, 1e-6f);
  g_randomSeed = oldSeed;

  eRef<eRefCounter> compiled = compileScript(
      "?actor ContractActor {\n"
      "  gadget Float first\n"
      "  prop misc.outer = 1\n"
      "  prop misc.both = 2\n"
      "  default state Outer {\n"
      "    gadget Float second\n"
      "    prop misc.both = 3\n"
      "    state Inner { }\n"
      "  }\n"
      "}\n");
  Namespace* script = eKindCast<Namespace>(compiled.get());
  ASSERT_NE(nullptr, script);
  eRef<Actor> actor = new Actor(eString("contract"), nullptr);
  actor->bindScript(script);
  // The Float gadget is declared twice, once on the actor and once in the default state; the
  // lookup by type must return the later one.
  Gadget* found = actor->findGadget(&Float::typeInfo);
  ASSERT_NE(nullptr, found);
  EXPECT_STREQ("second", found->_name.c_str()) << "the last match wins";
  State* inner = script->findChild("Outer")->findChild("Inner");
  ASSERT_NE(nullptr, inner);
  // Properties are looked up from the inner state outwards, so misc.both comes from Outer (3) and
  // not the actor (2), misc.outer only from the actor, and a missing name gives the default passed
  // in.
  EXPECT_EQ(1, inner->getFloat("misc.outer", 9)) << "from the outermost state";
  EXPECT_EQ(3, inner->getFloat("misc.both", 9)) << "the nearest enclosing state first";
  EXPECT_EQ(9, inner->getFloat("misc.none", 9)) << "the default";
}

TEST(ServicesContractTest, SurfaceKinds) {
  const struct {
    uint32_t pp;
    const char* name;
  } kinds[] = {
      {0, "<NORMAL>"},          {1, "<ICE>"},
      {PP_CLIMB, "<CLIMB>"},    {3, "<EARWALK>"},
      {0x40000004, "<SWAMP_FLOOR>"}, {0x40000005, "<SWAMP_WALL>"},
      {PP_HURT_GROUND, "<HURT_GROUND>"}, {PP_HURT_OBJECT, "<HURT_OBJECT>"},
      {0x40000008, "<SWAMP_RAMP>"}, {PP_KILL_WATER, "<KILL_WATER>"},
      {PP_GIRAFFE_WATER, "<GIRAFFE_WATER>"}, {0xB, "<ICE_JUMP>"},
      {0x4000000C, "<SWAMP_SLOW>"}, {0x2000000D, "<HURT_LAVA>"},
      {0x2000000E, "<KILL_OBJECT>"},
  };
  for (const auto& k : kinds) {
    eSurfaceInfo surface;
    surface.pp = k.pp;
    // The property's name first, then the sound tag's.
    const std::string text = surface.describe().c_str();
    EXPECT_EQ(k.name, text.substr(0, text.find('>') + 1)) << std::hex << k.pp;
    // The expected flags are written out per kind, so each mask must select exactly these kinds
    // and no others.
    const bool water = k.pp == PP_KILL_WATER || k.pp == PP_GIRAFFE_WATER;
    const bool hurts = k.pp == PP_HURT_GROUND || k.pp == PP_HURT_OBJECT || k.pp == PP_KILL_WATER ||
                       k.pp == 0x2000000D || k.pp == 0x2000000E;
    // A swamp kind is one whose top four bits are 0x4.
    const bool swamp = (k.pp & 0xF0000000) == 0x40000000;
    EXPECT_EQ(water, (k.pp & PP_WATER) != 0) << std::hex << k.pp;
    EXPECT_EQ(hurts, (k.pp & PP_HURTS) != 0) << std::hex << k.pp;
    EXPECT_EQ(swamp, (k.pp & PP_SWAMP) != 0) << std::hex << k.pp;
  }
  EXPECT_EQ(0x80000000u, uint32_t(PP_DESTROYABLE));
}

}  // namespace
