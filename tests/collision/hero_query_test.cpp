// The hero's collision query: the probe's ground, step and ceiling with the
// water and hurt rules, the hull's contacts in their slices and their sort,
// the surface kinds touched, the attack state, and the query's guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "collision/CollisionStats.h"
#include "collision/HeroServices.h"
#include "collision/HullShapes.h"
#include "collision/TovikIA.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "render/DrawContext.h"
#include "render/TrashManager.h"
#include "scene/DebugKeys.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/collision/collision_fixture.h"
#include "tests/support/child_check.h"
#include "tests/support/stream_capture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// The hull of these tests, heights above the hero's position: a cone from a
// point at 10 to radius 20 at 30, straight to 70, a cone closing at 90.
constexpr float kBottom = 10;
constexpr float kRadius = 20;
constexpr float kHeights[3] = {20, 40, 20};

class SettingsDouble : public eHullSettings {
 public:
  bool skipWater() override { return water; }
  bool skipHurtObject() override { return hurt; }
  float detectWaterStart() override { return -20; }
  float detectWaterEnd() override { return 20; }
  bool water = false, hurt = false;
};

class AttackDouble : public eAttackState {
 public:
  void addTouchedObject(Actor* actor) override { touched.push_back(actor); }
  void clearTouchedObjects() override { touched.clear(); }
  bool isAnyAttack() override { return jump || roll; }
  bool isJumpAttacking() override { return jump; }
  bool isRollAttacking() override { return roll; }
  bool isHeroImmortal() override { return immortal; }
  std::vector<Actor*> touched;
  bool jump = false, roll = false, immortal = false;
};

SettingsDouble* theSettings = nullptr;
AttackDouble* theAttack = nullptr;

// The hero: hears the energy messages the query sends it.
class Hero : public Actor {
 public:
  using Actor::Actor;
  int32_t handleMessage(eMsg* m) override {
    if (eRefMsg* rm = eKindCast<eRefMsg>(m); rm && m->is("decrease_energy_position"))
      if (eFloatTriple* at = eKindCast<eFloatTriple>(rm->_arg.get())) hurtAt.push_back(at->getPoint());
    return 1;
  }
  std::vector<ePoint3> hurtAt;
};

// A collision mesh gadget as the query sees it.
class MeshGadget : public eQueryGadget {
 public:
  void getPosition(ePoint3& out) override { out = ePoint3(); }
  float getRadius() override { return 0; }
  float getHeight() override { return 0; }
  bool getHeroResponse() override { return heroResponse; }
  bool canStandOn() override { return false; }
  void markHit(int32_t bits) override { hits += bits; }
  eTriMesh* getMesh() override { return mesh; }
  eTriMesh* mesh = nullptr;
  bool heroResponse = true;
  int32_t hits = 0;
};

class HeroQueryTest : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    theSettings = &settings;
    theAttack = nullptr;
    theHeroQueryHooks.findHullSettings = [](Actor*) -> eHullSettings* { return theSettings; };
    theHeroQueryHooks.findAttackState = [](Actor*) -> eAttackState* { return theAttack; };
    hero = new Hero(eString("hero"), scene);
    hull = new eHShape;
    hull->beginEdit();
    hull->setBottom(kBottom, 0);
    hull->setSection(0, kRadius, kHeights[0]);
    hull->setSection(1, kRadius, kHeights[1]);
    hull->setSection(2, 0, kHeights[2]);
    hull->endEdit();
    hero->attachChild(hull, -1);
    level = new eGroup(eString("level"), scene);
    box = new eALBox;
  }
  void TearDown() override {
    box->_overlaps.clear();
    theHeroQueryHooks = eHeroQueryHooks();
    CollisionTest::TearDown();
  }

  // A mesh of triangles given relative to the hero's position, in the overlap list.
  eTriMesh* add(const char* name, std::vector<Triangle> triangles, uint32_t pp = 0) {
    for (Triangle& t : triangles)
      for (ePoint3& p : t) p += at;
    eTriMesh* mesh = new eTriMesh;
    mesh->setName(eString(name));
    mesh->setGeoSet(triangleSet(triangles));
    eMaterial* material = new eMaterial(nullptr);
    material->_surface.pp = pp;
    mesh->setMaterial(material);
    level->attachChild(mesh, -1);
    box->_overlaps.append(mesh);
    return mesh;
  }
  // A 60 by 60 square at relative height z facing up, the probe inside one triangle.
  eTriMesh* floorAt(const char* name, float z, uint32_t pp = 0) {
    const ePoint3 a(-20, -40, z), b(40, -40, z), c(-20, 20, z), d(40, 20, z);
    return add(name, {{a, b, c}, {b, d, c}}, pp);
  }
  // Three edges on the vertical line through (x, y), (x, -y) or the like: a
  // thin upright triangle along the axis dir, from height z to z + 2.
  eTriMesh* ribbon(const char* name, const ePoint3& through, const ePoint3& dir, float z, uint32_t pp = 0) {
    const ePoint3 base(through.x, through.y, z);
    return add(name, {{base - dir * 50, base + dir * 50, base + ePoint3(0, 0, 2)}}, pp);
  }

  // The whole sequence as the physics modes run it, find-all set first.
  void run(eTovikIA& query) {
    query._findAll = 1;
    query.setPosition(at.x, at.y, at.z);
    query.beginQuery();
    query.iterateColliders(box);
    query.endQuery();
  }

  SettingsDouble settings;
  Hero* hero = nullptr;
  eHShape* hull = nullptr;
  eGroup* level = nullptr;
  eRef<eALBox> box;
  const ePoint3 at{100, 200, 0};
};

std::vector<uint32_t> contactFlags(int32_t from, int32_t count) {
  std::vector<uint32_t> out;
  for (int32_t i = from; i < from + count; ++i) out.push_back(heroContacts[i].flags);
  return out;
}

TEST_F(HeroQueryTest, TheProbeSortsSurfacesIntoGroundStepAndCeiling) {
  struct Surface {
    const char* name;
    float z;  // relative to the position
    uint32_t pp;
  };
  struct Case {
    const char* what;
    std::vector<Surface> surfaces;  // in overlap-list order
    bool skipWater;
    const char* groundNode;  // null: none
    float groundZ;
    int32_t groundKind, groundType;
    int32_t stepKind;
    float ceilingZ;  // NAN: none
  };
  const float none = NAN;
  const Case cases[] = {
      {"a floor 25 below", {{"floor", -25, 0}}, false, "floor", -25, 1, 0, 0, none},
      {"a ledge 45 above", {{"ledge", 45, 1}}, false, nullptr, 0, 0, 1, 1, none},
      {"a slab 70 above", {{"slab", 70, 0}}, false, nullptr, 0, 0, -1, 0, 70},
      {"a lower second floor", {{"floor", -25, 0}, {"lower", -35, 0}}, false, "floor", -25, 1, 0, 0, none},
      {"a second floor as high", {{"floor", -25, 0}, {"same", -25, 1}}, false, "same", -25, 1, 1, 0, none},
      {"the highest floor wins", {{"lower", -35, 0}, {"floor", -25, 0}}, false, "floor", -25, 1, 0, 0, none},
      {"the lowest ceiling wins", {{"high", 90, 1}, {"slab", 70, 0}, {"top", 70, 3}}, false, nullptr, 0, 0, -1, 0, 70},
      {"a floor at 30 is ground, a ceiling at 60", {{"floor", 30, 0}, {"slab", 60, 0}}, false, "floor", 30, 1, 0, 0, 60},
      {"giraffe water is never ground", {{"floor", -25, 0}, {"water", -10, PP_GIRAFFE_WATER}}, false, "floor", -25,
       1, 0, 0, none},
      {"giraffe water is never a step", {{"water", 45, PP_GIRAFFE_WATER}}, false, nullptr, 0, 0, -1, 0, none},
      {"killing water is ground but not the ground node", {{"floor", -25, 0}, {"water", -10, PP_KILL_WATER}}, false,
       "floor", -10, 1, int32_t(PP_KILL_WATER), 0, none},
      {"killing water skipped", {{"floor", -25, 0}, {"water", -10, PP_KILL_WATER}}, true, "floor", -25, 1, 0, 0, none},
      {"hurting ground leaves the node", {{"lava", -10, 0x2000000D}}, false, nullptr, -10, 1, 0x2000000D, 0, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    box->_overlaps.clear();
    for (const Surface& s : c.surfaces) floorAt(s.name, s.z, s.pp);
    settings.water = c.skipWater;
    eTovikIA query;
    query.attach(hero);
    run(query);
    ePoint3 ground, ceiling;
    EXPECT_EQ(c.groundType, query.getGroundType());
    EXPECT_EQ(c.groundKind, query._groundKind);
    EXPECT_EQ(c.stepKind, query._stepKind);
    eNode* node = query.getGroundNode();
    EXPECT_STREQ(c.groundNode ? c.groundNode : "-", node ? node->getName().c_str() : "-");
    EXPECT_EQ(c.groundType >= 0, query.getGroundPoint(ground));
    if (c.groundKind) {
      EXPECT_EQ(at + ePoint3(0, 0, c.groundZ), ground) << "in world space";
    }
    if (c.stepKind) {
      EXPECT_EQ(at + ePoint3(0, 0, 45), query._stepPoint);
    }
    EXPECT_EQ(!std::isnan(c.ceilingZ), query.getCeilingPoint(ceiling));
    if (!std::isnan(c.ceilingZ)) {
      EXPECT_EQ(at + ePoint3(0, 0, c.ceilingZ), ceiling);
    }
    EXPECT_EQ(0, query.getContactCount()) << "flat surfaces make no walls";
    for (int32_t i = level->childCount() - 1; i >= 0; --i) level->childAt(i)->detachFromParent();
  }
}

// A surface tilted by the slope a in x, 25 above the position at the probe:
// flatter than 0.95 it gives no contact, but both are ground.
TEST_F(HeroQueryTest, NearlyFlatTrianglesAreGroundButNoWalls) {
  for (const float nz : {0.96f, 0.94f, 0.8f}) {
    SCOPED_TRACE(nz);
    box->_overlaps.clear();
    const float a = std::sqrt(1 / (nz * nz) - 1);
    add("slope", {{ePoint3(-100, -100, 25 - 100 * a), ePoint3(100, -100, 25 + 100 * a), ePoint3(0, 100, 25)}});
    eTovikIA query;
    query.attach(hero);
    run(query);
    EXPECT_EQ(nz > 0.95f ? 0 : 1, query._trianglesTested);
    EXPECT_EQ(nz > 0.95f, query.getContactCount() == 0);
    EXPECT_EQ(nz > 0.866f ? 1 : 2, query._groundKind);
    EXPECT_NEAR(-a * nz, query.getGroundNormal().x, 1e-4f);
  }
}

// Three thin walls, one in each section's band: the lower cone's at x = -5,
// the straight part's at x = 20, the upper cone's at y = 10.
TEST_F(HeroQueryTest, HullContactsFillTheirSlicesAndComeOutFarthestLineFirst) {
  ribbon("lower", {-5, 0, 0}, {0, 1, 0}, 25);
  ribbon("middle", {20, 0, 0}, {0, 1, 0}, 50);
  ribbon("upper", {0, 10, 0}, {1, 0, 0}, 75);
  eTovikIA query;
  query.attach(hero);
  query._findAll = 1;
  query.setPosition(at.x, at.y, at.z);
  query.beginQuery();
  query.iterateColliders(box);
  EXPECT_EQ(3, query._sectionCounts[0]);
  EXPECT_EQ(3, query._sectionCounts[1]);
  EXPECT_EQ(3, query._sectionCounts[2]);
  EXPECT_EQ(std::vector<uint32_t>(3, 3), contactFlags(0, 3));
  EXPECT_EQ(std::vector<uint32_t>(3, 5), contactFlags(32, 3));
  EXPECT_EQ(std::vector<uint32_t>(3, 9), contactFlags(64, 3));
  // The straight part's radius; the cones' where the edges come nearest the axis.
  EXPECT_EQ(kRadius, heroContacts[32].radius);
  EXPECT_NEAR(15, heroContacts[0].radius, 1e-4f) << "the lower cone at 15 above its point";
  EXPECT_NEAR(15, heroContacts[64].radius, 1e-4f) << "the upper cone 5 above its base";
  EXPECT_EQ(at + ePoint3(20, -50, 50), heroContacts[32].p0) << "world end points";
  // An edge without length in x and y has no line: it sorts last.
  eHeroContact point;
  point.flags = eHeroContact::ACTIVE | eHeroContact::MIDDLE;
  point.p0 = point.p1 = at + ePoint3(1, 1, 40);
  query.appendPrimitiveContact(point);
  query.endQuery();
  ASSERT_EQ(10, query.getContactCount());
  EXPECT_EQ((std::vector<uint32_t>{5, 5, 5, 9, 9, 9, 3, 3, 3, 5}), contactFlags(0, 10));
  EXPECT_TRUE(query.isTouched(0));
  EXPECT_EQ(ePoint3(), query.getCorrection());
}

// A wall at x = 10 in the straight part whose three edges all rise 3 or 6.
TEST_F(HeroQueryTest, TheLongEdgeFilterDropsRisingEdges) {
  add("wall", {{ePoint3(10, -50, 40), ePoint3(10, 50, 43), ePoint3(10, 0, 46)}});
  for (const bool filter : {true, false}) {
    eTovikIA query;
    query.attach(hero);
    query._longEdgeFilter = filter;
    run(query);
    EXPECT_EQ(filter ? 0 : 3, query.getContactCount()) << filter;
  }
}

TEST_F(HeroQueryTest, HurtingWallsHurtAndBlockOnlyAnImmortalHero) {
  ribbon("thorns", {20, 0, 0}, {0, 1, 0}, 50, PP_HURT_OBJECT);
  AttackDouble attack;
  theAttack = &attack;
  for (const bool immortal : {false, true}) {
    SCOPED_TRACE(immortal);
    hero->hurtAt.clear();
    attack.immortal = immortal;
    eTovikIA query;
    query.attach(hero);
    run(query);
    // Refused at the first edge, the triangle is done with; accepted, every edge sends.
    EXPECT_EQ(immortal ? 3 : 0, query.getContactCount());
    EXPECT_EQ(immortal ? 3u : 1u, hero->hurtAt.size());
    for (const ePoint3& p : hero->hurtAt) EXPECT_EQ(at + ePoint3(20, 0, 0), p) << "nearest the hero, at its height";
    EXPECT_TRUE(query.isHurtTouched());
  }
  // Skipped surfaces are never met.
  settings.hurt = true;
  hero->hurtAt.clear();
  eTovikIA query;
  query.attach(hero);
  run(query);
  EXPECT_EQ(0, query.getContactCount());
  EXPECT_TRUE(hero->hurtAt.empty());
  EXPECT_FALSE(query.isHurtTouched());
}

TEST_F(HeroQueryTest, WaterWallsBlockOnlyWhenWaterIsSkippedAndMarkTheWaterPoint) {
  ribbon("water", {20, 0, 0}, {0, 1, 0}, 50, PP_GIRAFFE_WATER);
  floorAt("surface", 5, PP_GIRAFFE_WATER);
  for (const bool skip : {false, true}) {
    settings.water = skip;
    eTovikIA query;
    query.attach(hero);
    query.setWaterBand(-20, 20);
    run(query);
    EXPECT_EQ(skip ? 3 : 0, query.getContactCount()) << skip;
    EXPECT_EQ(ePoint3(0, 0, 5), query._waterPoint) << "relative to the position";
    EXPECT_TRUE(query.isTouched(PP_GIRAFFE_WATER));
  }
}

// The flag words by pass, by kind, and for indices outside the table.
TEST_F(HeroQueryTest, SurfaceKindsAreMarkedAndLeftOutByPass) {
  ribbon("ice wall", {20, 0, 0}, {0, 1, 0}, 50, 1);
  floorAt("ice floor", -20, 1);
  struct Case {
    const char* what;
    bool probe, hull;
    int32_t contacts, groundKind, meshTests;
  };
  const Case cases[] = {
      {"both passes", true, true, 3, 1, 2},
      {"no probe", false, true, 3, 0, 2},
      {"no hull test", true, false, 0, 1, 2},
      {"neither: the meshes are not visited", false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eTovikIA query;
    query.attach(hero);
    query.setFirstPass(1, c.probe);
    query.setSecondPass(1, c.hull);
    resetCollisionCounters();
    run(query);
    EXPECT_EQ(c.contacts, query.getContactCount());
    EXPECT_EQ(c.groundKind, query._groundKind);
    EXPECT_EQ(c.meshTests, collisionCounters.meshTests);
    EXPECT_EQ(1, collisionCounters.colliders);
    EXPECT_EQ(c.contacts > 0, query.isTouched(1));
    EXPECT_FALSE(query.isTouched(0));
  }
  resetCollisionCounters();

  eMaterialService service;
  eRef<eMaterial> destroyable = new eMaterial(nullptr);
  destroyable->_surface.pp = PP_DESTROYABLE;
  service.setCurrentSurface(destroyable);
  service.markTouched(eMaterialService::TOUCHED);
  EXPECT_TRUE(service.isTouched(0)) << "DESTROYABLE shares NORMAL's word";
  eRef<eMaterial> unknown = new eMaterial(nullptr);
  for (const uint32_t pp : {17u, 0x0FFFFFFFu, 0x20000011u}) {
    SCOPED_TRACE(pp);
    unknown->_surface.pp = pp;
    service.setCurrentSurface(unknown);
    service.markTouched(eMaterialService::TOUCHED);
    service.setFirstPass(pp, false);
    service.setSecondPass(pp, false);
    EXPECT_FALSE(service.isTouched(pp));
    EXPECT_EQ(0u, service.currentFlags());
  }
  for (uint32_t pp = 0; pp < 17; ++pp) EXPECT_EQ(pp == 0, service.isTouched(pp)) << pp;
  service.setCurrentSurface(nullptr);
  EXPECT_EQ(0u, service.getCurrentSurface()->pp);
  EXPECT_EQ(eMaterialService::TOUCHED, service.currentFlags()) << "no material: NORMAL";
  service.clearTouched();
  EXPECT_FALSE(service.isTouched(0));
}

// Actors met are listed for the hero's attack; destroyable walls give way to
// jump and roll attacks.
TEST_F(HeroQueryTest, TheAttackStateListsActorsAndOpensDestroyableWalls) {
  AttackDouble attack;
  theAttack = &attack;
  attack.touched.push_back(hero);  // a list from an earlier query
  Actor* crate = new Actor(eString("crate"), level);
  crate->_noCollide = 0;
  eRef<Gadget> collision = new Gadget;  // the actor's collision gadget
  crate->_collision = collision;
  box->_overlaps.append(crate);
  ribbon("crate wall", {20, 0, 0}, {0, 1, 0}, 50, PP_DESTROYABLE);
  struct Case {
    const char* what;
    bool jump, roll;
    int32_t contacts;
  };
  const Case cases[] = {{"no attack", false, false, 3}, {"jumping", true, false, 0}, {"rolling", false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    attack.jump = c.jump;
    attack.roll = c.roll;
    eTovikIA query;
    query.attach(hero);
    run(query);
    EXPECT_EQ(c.contacts, query.getContactCount());
    EXPECT_EQ(std::vector<Actor*>{crate}, attack.touched);
  }
  crate->_collision = nullptr;
}

TEST_F(HeroQueryTest, ActorsOnlyLeavesPlainMeshesOutAndMeshGadgetsAnswerAsTheyRespond) {
  ribbon("wall", {20, 0, 0}, {0, 1, 0}, 50);
  eTovikIA query;
  query.attach(hero);
  query._actorsOnly = true;
  run(query);
  EXPECT_EQ(0, query.getContactCount());

  eRef<eTriMesh> mesh = ribbon("gadget mesh", {-20, 0, 0}, {0, 1, 0}, 50);
  box->_overlaps.clear();
  for (const bool response : {true, false}) {
    SCOPED_TRACE(response);
    MeshGadget gadget;
    gadget.mesh = mesh;
    gadget.heroResponse = response;
    eTovikIA gadgetQuery;
    gadgetQuery.attach(hero);
    gadgetQuery.setPosition(at.x, at.y, at.z);
    gadgetQuery.beginQuery();
    gadgetQuery.visitItemNode(&gadget);
    EXPECT_TRUE(gadgetQuery._meshSolid) << "solid again after the gadget";
    gadgetQuery.endQuery();
    EXPECT_EQ(response ? 3 : 0, gadgetQuery.getContactCount());
    EXPECT_EQ(1, gadget.hits);
  }
}

// A wall in the lower cone's band at x = -5 and primitive contacts on the
// line x = 5: all as far from the position.
TEST_F(HeroQueryTest, PrimitiveContactsBeyondTheirSliceOverrunAndGatherBesideTheHulls) {
  ribbon("lower", {-5, 0, 0}, {0, 1, 0}, 25);
  eTovikIA query;
  query.attach(hero);
  query._findAll = 1;
  query.setPosition(at.x, at.y, at.z);
  query.beginQuery();
  query.iterateColliders(box);
  eHeroContact contact;
  contact.flags = eHeroContact::ACTIVE | eHeroContact::MIDDLE;
  contact.p0 = at + ePoint3(5, -50, 40);
  contact.p1 = at + ePoint3(5, 50, 40);
  testing::internal::CaptureStdout();
  for (int i = 0; i < 16; ++i) query.appendPrimitiveContact(contact);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  testing::internal::CaptureStdout();
  query.appendPrimitiveContact(contact);
  EXPECT_EQ("overrun\n", testing::internal::GetCapturedStdout());
  query.endQuery();
  EXPECT_EQ(19, query.getContactCount());
  // Equal distances keep the gathering order: primitive i before hull record i.
  const float expected[] = {5, -5, 5, -5, 5, -5, 5, 5};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], heroContacts[i].p0.x - at.x) << i;
}

TEST_F(HeroQueryTest, QueriesMustNotInterleaveAndNeedAHull) {
  eTovikIA first, second;
  first.attach(hero);
  second.attach(hero);
  first.setPosition(at.x, at.y, at.z);
  first.beginQuery();
  first.beginQuery();  // the same query may start over
  EXPECT_EXIT(second.beginQuery(), ::testing::ExitedWithCode(1),
              "eTovikIA::beginQuery: another hero query is still running\\.");
  first.endQuery();
  second.beginQuery();
  second.endQuery();
  {
    eTovikIA abandoned;
    abandoned.attach(hero);
    abandoned.beginQuery();
  }
  second.beginQuery();
  second.endQuery();

  Actor* bare = new Actor(eString("bare"), level);
  eTovikIA query;
  EXPECT_EXIT(query.attach(bare), ::testing::ExitedWithCode(1), "eTovikIA::attach: actor 'bare' holds no eHShape\\.");
}

// The statistics line: trash mode on and the press count of 'X' one short of
// a multiple of three.
TEST_F(HeroQueryTest, TheStatisticsLineShowsUnderItsKeys) {
  const uint8_t savedZ = getDebugKeyCount('z'), savedX = getDebugKeyCount('X');
  ribbon("wall", {20, 0, 0}, {0, 1, 0}, 50);
  const struct {
    uint8_t z, x;
    bool shown;
  } cases[] = {{1, 2, true}, {1, 5, true}, {1, 3, false}, {0, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.z) << " " << int(c.x));
    glwin::begin(320, 240);
    eRef<eDrawContext> context = new eDrawContext;
    setDebugKeyCount('z', c.z);
    setDebugKeyCount('X', c.x);
    trashManager.beginFrame();
    eTovikIA query;
    query.attach(hero);
    run(query);
    EXPECT_EQ(c.shown, glwin::litPixels() > 0);
  }
  setDebugKeyCount('z', savedZ);
  setDebugKeyCount('X', savedX);
  trashManager.beginFrame();
}

// ---- collision primitives

// A collision cylinder or sphere as the query sees it.
class PrimitiveGadget : public eQueryGadget {
 public:
  PrimitiveGadget(const ePoint3& at, float radius, float height = 0) : at(at), radius(radius), height(height) {}
  void getPosition(ePoint3& out) override { out = at; }
  float getRadius() override { return radius; }
  float getHeight() override { return height; }
  bool getHeroResponse() override { return heroResponse; }
  bool canStandOn() override { return standOn; }
  void markHit(int32_t bits) override { hits += bits; }
  eTriMesh* getMesh() override { return nullptr; }
  ePoint3 at;
  float radius, height;
  bool heroResponse = true, standOn = false;
  int32_t hits = 0;
};

// A query at the hero's position that meets only the gadget.
void visitGadget(eTovikIA& query, const ePoint3& at, PrimitiveGadget& gadget, bool sphere) {
  query.setPosition(at.x, at.y, at.z);
  query.beginQuery();
  if (sphere)
    query.visitCollisionSphere(&gadget);
  else
    query.visitCollisionCylinder(&gadget);
  query.endQuery();
}

// A gadget 30 to the side of the hull's straight section (radius 20) with
// radius 15: marked hit; a wall 15 from the axis only when it answers the
// hero, which the solver leaves 20 away.
TEST_F(HeroQueryTest, CollisionGadgetsBesideTheHullAreWallsWhenTheyAnswerTheHero) {
  for (const bool sphere : {false, true}) {
    for (const bool response : {false, true}) {
      SCOPED_TRACE(testing::Message() << (sphere ? "sphere" : "cylinder") << " " << response);
      PrimitiveGadget gadget(at + ePoint3(30, 0, 50), 15, 40);
      gadget.heroResponse = response;
      eTovikIA query;
      query.attach(hero);
      visitGadget(query, at, gadget, sphere);
      EXPECT_EQ(1, gadget.hits);
      ASSERT_EQ(response ? 1 : 0, query.getContactCount());
      if (!response) continue;
      EXPECT_EQ(eHeroContact::ACTIVE | eHeroContact::MIDDLE, heroContacts[0].flags);
      EXPECT_NEAR(15, heroContacts[0].p0.x - at.x, 1e-4f);
      EXPECT_NEAR(15, heroContacts[0].p1.x - at.x, 1e-4f);
      EXPECT_NEAR(100, (heroContacts[0].p1 - heroContacts[0].p0).length(), 1e-3f);
      query.solve(at, 0, 0, 0);
      EXPECT_NEAR(-5, query.getCorrection().x, 1e-4f);
    }
  }
  PrimitiveGadget clear(at + ePoint3(36, 0, 50), 15, 40);
  eTovikIA query;
  query.attach(hero);
  visitGadget(query, at, clear, false);
  EXPECT_EQ(0, clear.hits);
}

// Standing within a gadget that can be stood on: its top and bottom (a
// cylinder) or its surface above the hero (a sphere) are probe points.
TEST_F(HeroQueryTest, GadgetsThatCanBeStoodOnAreGroundOrSteps) {
  const struct {
    const char* what;
    bool sphere, standOn;
    ePoint3 centre;
    float radius, height;
    int32_t groundKind, stepKind;
    float groundZ;
  } cases[] = {
      {"a cylinder top 20 up", false, true, {0, 0, 15}, 30, 10, eTovikIA::FLAT, 0, 20},
      {"a cylinder top 45 up", false, true, {0, 0, 40}, 30, 10, 0, eTovikIA::FLAT, 0},
      {"a cylinder top 20 up, not to stand on", false, false, {0, 0, 15}, 30, 10, 0, 0, 0},
      {"a cylinder top 20 up, the hero outside it", false, true, {31, 0, 15}, 30, 10, 0, 0, 0},
      {"a sphere's top", true, true, {5, 0, 0}, 25, 0, eTovikIA::FLAT, 0, std::sqrt(600.0f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrimitiveGadget gadget(at + c.centre, c.radius, c.height);
    gadget.standOn = c.standOn;
    eTovikIA query;
    query.attach(hero);
    visitGadget(query, at, gadget, c.sphere);
    EXPECT_EQ(c.groundKind, query._groundKind);
    EXPECT_EQ(c.stepKind, query._stepKind);
    if (c.groundKind) {
      EXPECT_NEAR(c.groundZ, query._groundPoint.z - at.z, 1e-3f);
    }
  }
}

// A cylinder node in a transform under a group that hears what bubbles up.
struct PostIn {
  PostIn(eGroup* level, const ePoint3& base, float radius, float height, uint32_t pp = 0) {
    crate = new Listener(eString("crate"), level);
    eTransform* place = new eTransform(eString("place"), crate);
    place->_world = eSRP{eQuat::identity(), base, 1};
    post = new eCylNode;
    post->setName(eString("post"));
    post->_radius = radius;
    post->_height = height;
    post->_noCollide = 0;
    eMaterial* material = new eMaterial(nullptr);
    material->_surface.pp = pp;
    post->setMaterial(material);
    place->attachChild(post, -1);
  }
  Listener* crate;
  eCylNode* post;
};

// A post of radius 10 whose side is 15 from the hero's axis: the hull's
// straight section and its lower cone meet it, and the solver leaves the
// hero 20 away. Under a roll attack a destroyable post pushes nothing and is
// destroyed. A post under the feet is the ground.
TEST_F(HeroQueryTest, CylinderNodesAreWallsGroundAndGiveWayToAttacks) {
  AttackDouble attack;
  const struct {
    const char* what;
    uint32_t pp;
    bool roll;
    bool walls;
    std::vector<std::string> heard;
  } cases[] = {
      {"a post", 0, false, true, {}},
      {"a destroyable post", PP_DESTROYABLE, false, true, {}},
      {"a destroyable post under a roll attack", PP_DESTROYABLE, true, false, {"destroy:<unknown>:hero"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    box->_overlaps.clear();
    PostIn beside(level, at + ePoint3(25, 0, -10), 10, 100, c.pp);
    box->_overlaps.append(beside.crate);
    attack.roll = c.roll;
    theAttack = &attack;
    eTovikIA query;
    query.attach(hero);
    run(query);
    std::vector<uint32_t> flags = contactFlags(0, query.getContactCount());
    const uint32_t lower = eHeroContact::ACTIVE | eHeroContact::LOWER;
    const uint32_t middle = eHeroContact::ACTIVE | eHeroContact::MIDDLE;
    EXPECT_EQ(c.walls, std::count(flags.begin(), flags.end(), lower) > 0);
    EXPECT_EQ(c.walls, std::count(flags.begin(), flags.end(), middle) > 0);
    EXPECT_EQ(c.heard, beside.crate->heard);
    query.solve(at, 0, 0, 0);
    EXPECT_NEAR(c.walls ? -5 : 0, query.getCorrection().x, 1e-3f);
    EXPECT_TRUE(query.isTouched(c.pp));
    beside.crate->detachFromParent();
  }
  theAttack = nullptr;
  box->_overlaps.clear();
  PostIn below(level, at + ePoint3(0, 0, -10), 10, 30);
  box->_overlaps.append(below.crate);
  eTovikIA query;
  query.attach(hero);
  run(query);
  EXPECT_EQ(eTovikIA::FLAT, query._groundKind);
  EXPECT_EQ(at + ePoint3(0, 0, 20), query._groundPoint);
  EXPECT_EQ(below.post, query.getGroundNode());
  EXPECT_EQ(0, query.getContactCount());
}

// Sphere nodes against the hull: beside its lower cone (a contact with the
// cone's radius at the contact's height), across the upper cone's wide end,
// inside the straight band, under the feet, and in no case the cones know.
TEST_F(HeroQueryTest, SphereNodesMeetTheHullsConesAndStraightSection) {
  auto sphereAt = [this](const ePoint3& centre, float radius, uint32_t pp = 0) {
    eTransform* place = new eTransform(eString("ball place"), level);
    place->_world = eSRP{eQuat::identity(), at + centre, 1};
    eSphNode* ball = new eSphNode;
    ball->setName(eString("ball"));
    ball->_radius = radius;
    ball->_noCollide = 0;
    eMaterial* material = new eMaterial(nullptr);
    material->_surface.pp = pp;
    ball->setMaterial(material);
    place->attachChild(ball, -1);
    box->_overlaps.append(place);
    return ball;
  };
  const struct {
    const char* what;
    ePoint3 centre;
    float radius;
    float edgeX, contactRadius;  // edgeX NAN: no contact
    const char* printed;
  } cases[] = {
      {"resting beside the lower cone", {14, 0, 10}, 10, 14 - std::sqrt(51.0f), 7, ""},
      {"across the upper cone's wide end", {25, 0, 70}, 10, 15, 20, ""},
      {"beyond the lower cone's wide end", {31, 0, 30}, 10, NAN, 0,
       " --- unknown sphere cone case ---\n top Sphere : 40\n bot Sphere : 20\n center.z   : 30\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    box->_overlaps.clear();
    sphereAt(c.centre, c.radius);
    eTovikIA query;
    query.attach(hero);
    StreamCapture out(std::cout);
    run(query);
    EXPECT_EQ(c.printed, out.text().substr(0, std::string(c.printed).size()));
    if (std::isnan(c.edgeX)) {
      EXPECT_EQ(0, query.getContactCount());
      continue;
    }
    ASSERT_EQ(1, query.getContactCount());
    EXPECT_EQ(eHeroContact::ACTIVE | eHeroContact::MIDDLE, heroContacts[0].flags);
    EXPECT_NEAR(c.edgeX, heroContacts[0].p0.x - at.x, 1e-3f);
    EXPECT_NEAR(c.edgeX, heroContacts[0].p1.x - at.x, 1e-3f);
    EXPECT_NEAR(c.contactRadius, heroContacts[0].radius, 1e-3f);
  }
  // Inside the straight section's band: one contact, from the section's base.
  box->_overlaps.clear();
  sphereAt({25, 0, 50}, 10);
  eTovikIA band;
  band.attach(hero);
  run(band);
  EXPECT_EQ(1, band.getContactCount());
  // Under the feet: its top is the ground.
  box->_overlaps.clear();
  eSphNode* under = sphereAt({3, 0, -5}, 20);
  eTovikIA standing;
  standing.attach(hero);
  run(standing);
  EXPECT_EQ(under, standing.getGroundNode());
  EXPECT_NEAR(15 - (20 - std::sqrt(391.0f)), standing._groundPoint.z - at.z, 1e-3f);
}

// The warning about destroyable sphere nodes comes once in a run.
TEST_F(HeroQueryTest, DestroyableSphereNodesAreReportedOncePerRun) {
  for (const float x : {25.0f, -25.0f}) {
    eTransform* place = new eTransform(eString("place"), level);
    place->_world = eSRP{eQuat::identity(), at + ePoint3(x, 0, 70), 1};
    eSphNode* ball = new eSphNode;
    ball->setName(eString(x > 0 ? "right" : "left"));
    ball->_radius = 10;
    ball->_noCollide = 0;
    eMaterial* material = new eMaterial(nullptr);
    material->_surface.pp = PP_DESTROYABLE;
    ball->setMaterial(material);
    place->attachChild(ball, -1);
    box->_overlaps.append(place);
  }
  expectCheckInChild(
      [this]() -> std::string {
        StreamCapture out(std::cout);
        for (int32_t i = 0; i < 2; ++i) {
          eTovikIA query;
          query.attach(hero);
          run(query);
        }
        const std::string expected =
            "WARNING : destroyable material on eSphNode[right]\n          some artifacts may ocurre...\n";
        return out.text() == expected ? "" : "printed: " + out.text();
      },
      "warned once");
}

}  // namespace
