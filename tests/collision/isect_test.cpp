// The query framework: overlap-list walks and their stops, node filters,
// groups, mesh walks in the mesh's space against brute force, touch reports,
// segment clipping, statistics and the collider listing, actors with their
// collision gadgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

#include "collision/ABStat.h"
#include "collision/IsectAction.h"
#include "core/math/Matrix4.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"
#include "scene/Pivot.h"
#include "scene/TriMesh.h"
#include "tests/collision/mesh_fixture.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/collision/collision_fixture.h"

namespace {

// A query for an axis-aligned world box that records the triangles it is
// handed and answers as told: `hits` are hit (and answer `onHit`), other
// nodes answer from `answers` at visitNode.
class BoxQuery : public eIsectAction {
 public:
  explicit BoxQuery(const eBox3& box) : box(box) {}
  // The walk reads the query's box here in world space; TreeWalkFindsWhatBruteForceFinds shows it
  // is then brought into the mesh's space as _localBox.
  void getWorldBox(eBox3& out) override { out = box; }
  // The expectations require each triangle to arrive as three consecutive indices a, a+1, a+2.
  // Only `a` is recorded, so a mesh of two triangles yields tested {0, 3}.
  int32_t processTri(eTriMesh* mesh, int32_t a, int32_t b, int32_t c) override {
    EXPECT_EQ(a + 1, b);
    EXPECT_EQ(a + 2, c);
    tested.push_back(a);
    // A listed triangle reports a contact through onTriHit with the plane z = 0 facing up, then
    // returns `onHit`, so a test can choose whether a hit answers 0, 1 or 2.
    if (hits.count(a)) {
      const float plane[4] = {0, 0, 1, 0};
      onTriHit(ePoint3(), mesh, a, plane);
      return onHit;
    }
    return 0;
  }
  // Names are recorded in visiting order, which lets the walk tests compare the order against a
  // string such as "abc".
  int32_t visitNode(eNode* node) override {
    visited.push_back(node->getName().c_str());
    const auto it = answers.find(node);
    // A node without an entry answers 0 and records no hit, so the walk goes on past it.
    if (it == answers.end()) return 0;
    // Calls the base onHit so that hasHit() becomes true; the answer returned is independent of
    // that hit.
    if (it->second.first) eIsectAction::onHit(ePoint3());
    return it->second.second;
  }
  int32_t visitCollisionCylinder(eQueryGadget* gadget) override { return visitGadget("cyl:", gadget); }
  int32_t visitCollisionSphere(eQueryGadget* gadget) override { return visitGadget("sph:", gadget); }
  int32_t visitGadget(const char* kind, eQueryGadget* gadget);

  eBox3 box;
  // The first index of each triangle handed over, in walk order; tests sort it before comparing
  // with brute force.
  std::vector<int32_t> tested;
  std::set<int32_t> hits;
  int32_t onHit = 0;
  std::vector<std::string> visited;
  // Keyed by node pointer, so only the exact nodes registered get a scripted answer.
  std::map<eNode*, std::pair<bool, int32_t>> answers;  // hit, answer
  // Keyed by name because the visiting code reaches the gadgets only as eQueryGadget pointers.
  std::map<std::string, std::pair<bool, int32_t>> gadgetAnswers;  // by gadget name
};

// A collision gadget as the queries see it; hits are marked as the hero's
// queries mark them.
class QueryGadgetDouble : public eQueryGadget {
 public:
  QueryGadgetDouble(const char* name, char kind, eTriMesh* mesh = nullptr) : name(name), kind(kind), mesh(mesh) {}
  void getPosition(ePoint3& out) override { out = ePoint3(); }
  float getRadius() override { return 1; }
  float getHeight() override { return 2; }
  bool getHeroResponse() override { return true; }
  bool canStandOn() override { return false; }
  // Bits are ORed, so repeated marks with bit 1 leave `hits` at 1.
  void markHit(int32_t bits) override { hits |= bits; }
  eTriMesh* getMesh() override { return mesh; }

  std::string name;
  // The kind picks the visit method in acceptGadgetList; any kind other than 'c' or 's' goes
  // through visitItemNode.
  char kind;  // 'c' cylinder, 's' sphere, 'm' mesh
  eTriMesh* mesh;
  int32_t hits = 0;
};

// The static_cast assumes every gadget handed over is a QueryGadgetDouble. The recorded entry
// joins the prefix and the name, giving for example "cyl:c1".
int32_t BoxQuery::visitGadget(const char* kind, eQueryGadget* gadget) {
  const std::string name = static_cast<QueryGadgetDouble*>(gadget)->name;
  visited.push_back(kind + name);
  const auto it = gadgetAnswers.find(name);
  if (it == gadgetAnswers.end()) return 0;
  // A scripted hit both marks the query as hit and marks bit 1 on the gadget;
  // ActorsAnswerThroughTheirCollisionGadgetsFirst checks that mark on c1.
  if (it->second.first) {
    eIsectAction::onHit(ePoint3());
    gadget->markHit(1);
  }
  return it->second.second;
}

// An actor's collision gadget holding its collision gadgets, and the query
// hook the collision gadgets install, run over it.
class GadgetListActorDouble : public Gadget {
 public:
  std::vector<QueryGadgetDouble*> gadgets;
};

// Gadgets are visited in list order, and the first answer of 1 or 2 is returned at once, so later
// gadgets are skipped. For example, with s1 answering 2, c1 answers 0, s1 answers 2, and m1 is
// never visited. Any other answer lets the loop go on.
int32_t acceptGadgetList(Gadget* actorCollision, eIsectAction* query) {
  for (QueryGadgetDouble* gadget : static_cast<GadgetListActorDouble*>(actorCollision)->gadgets) {
    const int32_t r = gadget->kind == 'c'   ? query->visitCollisionCylinder(gadget)
                      : gadget->kind == 's' ? query->visitCollisionSphere(gadget)
                                            : query->visitItemNode(gadget);
    if (r == 1 || r == 2) return r;
  }
  return 0;
}

// Installs the gadget list hook for one test, then puts the installed one back.
class ActorQueryTest : public CollisionTest {
 protected:
  // The hook is installed after the base setup, so each test in this fixture starts with the
  // gadget list hook.
  void SetUp() override {
    CollisionTest::SetUp();
    eIsectAction::acceptCollisionsHook = acceptGadgetList;
  }
  // The hook is restored before the base teardown, mirroring SetUp.
  void TearDown() override {
    eIsectAction::acceptCollisionsHook = _installed;
    CollisionTest::TearDown();
  }
  // This member is initialised at construction, before SetUp replaces the hook. That keeps the
  // original hook even when a test assigns the hook itself, as the actor test does per case.
  int32_t (*const _installed)(Gadget*, eIsectAction*) = eIsectAction::acceptCollisionsHook;
};

eNode* plainNode(const char* name, eGroup* parent) {
  eNode* node = new eNode(eString(name), parent);
  // Clearing _noCollide keeps the node filters from skipping it; NodeFilters shows that 255 skips
  // a node whatever the mask.
  node->_noCollide = 0;
  return node;
}

const Triangle kUnit{ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(0, 1, 0)};

TEST(IsectActionTest, OverlapListWalkStopsAtTheFirstHitOrStop) {
  struct Case {
    const char* what;
    bool hit;
    int32_t answer;
    int32_t findAll;
    const char* visited;
    bool anyHit;
  };
  const Case cases[] = {
      {"hit ends a find-first walk", true, 0, 0, "abc", true},
      {"answer 2 ends a find-first walk", false, 2, 0, "ab", false},
      {"answer 1 without a hit goes on", false, 1, 0, "abcd", false},
      {"find-all goes on after a hit", true, 0, 1, "abcd", true},
      {"find-all goes on after a stop", false, 2, 1, "abcd", false},
  };
  // Of the nodes a to d, only c carries the case's hit flag. Node b carries the case's answer
  // without a hit, so an answer of 2 stops a find-first walk already at b.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eRef<eALBox> box = new eALBox;
    for (const char* name : {"a", "b", "c", "d"}) box->_overlaps.append(plainNode(name, root));
    BoxQuery query(eBox3{});
    query._findAll = t.findAll;
    query.answers[box->_overlaps[0]] = {false, 0};
    query.answers[box->_overlaps[1]] = {false, t.answer};
    query.answers[box->_overlaps[2]] = {t.hit, t.answer};
    // Each walk over an overlap list must count exactly one call, whatever stops it.
    const int32_t before = iterateCollidersCalls;
    EXPECT_EQ(t.anyHit, query.iterateColliders(box) != 0);
    EXPECT_EQ(t.anyHit, query.hasHit());
    EXPECT_EQ(before + 1, iterateCollidersCalls);
    std::string order;
    for (const std::string& n : query.visited) order += n;
    EXPECT_EQ(t.visited, order);
    box->_overlaps.clear();
  }
}

TEST(IsectActionTest, NodeFilters) {
  struct Case {
    const char* what;
    uint32_t flags;
    uint16_t noCollide;
    int32_t mask;
    bool ignored;
    int32_t skip;
  };
  // The mask case traces as follows: noCollide 0x21 shares bit 0x20 with mask 0x20, so the node is
  // skipped. With noCollide 0x10 and mask 0x60 no bit is shared, so the node is visited.
  const Case cases[] = {
      {"enabled, colliding", NF_DEFAULT, 0, 0x40, false, 0},
      {"enabled flag clear", NF_DEFAULT & ~NF_ENABLED, 0, 0, false, 1},
      {"the ignored node", NF_DEFAULT, 0, 0, true, 1},
      {"no collision at all", NF_DEFAULT, 255, 0, false, 1},
      {"a mask bit shared", NF_DEFAULT, 0x20 | 0x01, 0x20, false, 1},
      {"no mask bit shared", NF_DEFAULT, 0x10, 0x60, false, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    eRef<eNode> node = plainNode("n", nullptr);
    node->setFlags(t.flags);
    node->_noCollide = t.noCollide;
    BoxQuery query(eBox3{});
    // The same filters must give skipNode and visitGroup one answer, so each case checks both a
    // node and a group.
    query.setSkipFlags(t.mask);
    if (t.ignored) query._ignored = node;
    EXPECT_EQ(t.skip, query.skipNode(node));
    eRef<eGroup> group = new eGroup;
    group->setFlags(t.flags);
    group->_noCollide = t.noCollide;
    if (t.ignored) query._ignored = group;
    EXPECT_EQ(t.skip, query.visitGroup(group));
  }
}

TEST(IsectActionTest, CollisionOffMeshesAreSkipped) {
  eRef<eTriMesh> mesh = meshOf("m", nullptr, triangleSet({kUnit, kUnit}));
  BoxQuery query(eBox3{{-1, -1, -1}, {2, 2, 1}});
  // Before freezing, both triangles lie in the query box and are handed over, which shows the
  // later skip comes from the flag alone.
  EXPECT_EQ(0, query.walkBoxTree(mesh));
  EXPECT_EQ(2u, query.tested.size());
  mesh->setFlag(NF_FROZEN);
  query.tested.clear();
  EXPECT_EQ(1, query.skipMesh(mesh));
  // A frozen mesh answers 1 from accept without handing over any triangle.
  EXPECT_EQ(1, mesh->accept(&query));
  EXPECT_TRUE(query.tested.empty());
}

TEST_F(CollisionTest, GroupsSkipChildrenWithTheirOwnBox) {
  eGroup* group = new eGroup(eString("g"), scene);
  plainNode("first", group);
  // This child is built with a box of its own, so the group walk passes it by. Only "first" and
  // "last" are visited, and none of its triangles are tested.
  eTriMesh* boxed = new eTriMesh(eString("boxed"), group, nullptr, eBox3{{0, 0, 0}, {1, 1, 1}});
  boxed->setGeoSet(triangleSet({kUnit, kUnit}));
  plainNode("last", group);
  group->_noCollide = 0;
  BoxQuery query(eBox3{{-1, -1, -1}, {2, 2, 1}});
  EXPECT_EQ(0, group->accept(&query));
  EXPECT_EQ((std::vector<std::string>{"first", "last"}), query.visited);
  EXPECT_TRUE(query.tested.empty());
  // A hit ends a find-first group walk with the child's answer.
  query.visited.clear();
  // childAt(0) is "first", so a hit on it ends the walk before "last".
  query.answers[group->childAt(0)] = {true, 1};
  EXPECT_EQ(1, group->accept(&query));
  EXPECT_EQ((std::vector<std::string>{"first"}), query.visited);
}

// Random query boxes over a soup under a turned, scaled, moved transform: the
// walk hands over exactly the triangles whose boxes strictly overlap the
// query box brought into the mesh's space.
TEST(IsectActionTest, TreeWalkFindsWhatBruteForceFinds) {
  const std::vector<Triangle> triangles = soup(600, 3);
  eRef<eTransform> place = new eTransform(eString("place"), nullptr);
  // The mesh is turned, moved and scaled by 2, so the comparison only holds if the walk works in
  // the mesh's space.
  place->_world = eSRP{eQuat(0, 0, std::sin(0.3f), std::cos(0.3f)), ePoint3(100, -50, 20), 2};
  eTriMesh* mesh = meshOf("soup", place, triangleSet(triangles));
  std::mt19937 random(5);
  std::uniform_real_distribution<float> at(-900, 900), size(5, 200);
  for (int q = 0; q < 40; ++q) {
    const ePoint3 corner(at(random), at(random), at(random));
    BoxQuery query(eBox3{corner, corner + ePoint3(size(random), size(random), size(random))});
    query._findAll = 1;
    EXPECT_EQ(0, mesh->accept(&query));
    // The expected box is the world box through the inverse world matrix; the walk's own local box
    // must match its minimum corner.
    const eBox3 local = place->_world.getInverseMatrix().transformBox(query.box);
    EXPECT_EQ(local.min, query._localBox.min);
    std::vector<int32_t> expected;
    for (int32_t t = 0; t < int32_t(triangles.size()); ++t)
      if (getTriangleBox(*mesh->getGeoSet(), uint32_t(3 * t)).intersects(local)) expected.push_back(3 * t);
    std::sort(query.tested.begin(), query.tested.end());
    EXPECT_EQ(expected, query.tested);
  }
}

TEST(IsectActionTest, TreeWalkEndsOnAHitAnswer) {
  eRef<eTriMesh> mesh = meshOf("grid", nullptr, triangleSet(terrain(8, 8)));
  // Answers 1 and 2 must both end a find-first tree walk at the hit triangle, index 30, and be
  // returned from accept.
  for (const int32_t answer : {1, 2}) {
    BoxQuery query(eBox3{{-5, -5, -5}, {200, 200, 5}});
    query.hits = {3 * 10};
    query.onHit = answer;
    EXPECT_EQ(answer, mesh->accept(&query));
    EXPECT_EQ(3 * 10, query.tested.back());
    // Stopping the walk is shown by fewer triangles tested than the 128 in the set.
    EXPECT_LT(query.tested.size(), 128u);
    EXPECT_TRUE(query._hitNow);
  }
}

// Triangle box (-1..2, -1..2, -1..1): a query box sharing its face x = 2 is
// not tested; one reaching past it is. A mesh of one triangle has no tree.
TEST(IsectActionTest, TouchingBoxesAreNotTested) {
  eRef<eTriMesh> single = meshOf("one", nullptr, triangleSet({kUnit}));
  // With one triangle there is no box tree, so both paths, with and without a tree, get the same
  // boundary checks.
  ASSERT_EQ(nullptr, single->getGeoSet()->_boxTree.get());
  eRef<eTriMesh> pair = meshOf("two", nullptr, triangleSet({kUnit, kUnit}));
  for (eTriMesh* mesh : {single.get(), pair.get()}) {
    SCOPED_TRACE(mesh->getName().c_str());
    resetABStats();
    // This box only shares the face x = 2, so no triangle is handed over. The box at 1.99
    // overlaps, so each triangle is tested.
    BoxQuery touching(eBox3{{2, 0, 0}, {5, 1, 1}});
    touching._findAll = 1;
    mesh->accept(&touching);
    EXPECT_TRUE(touching.tested.empty());
    BoxQuery reaching(eBox3{{1.99f, 0, 0}, {5, 1, 1}});
    reaching._findAll = 1;
    mesh->accept(&reaching);
    EXPECT_EQ(mesh == single.get() ? 1u : 2u, reaching.tested.size());
    // The pair's node box reaches x = 3: the touching query still enters it.
    EXPECT_EQ(mesh == single.get() ? 1 : 2, theABStat.triBoxCountF);
    EXPECT_EQ(mesh == single.get() ? 0 : 2, theABStat.isectABBox);
  }
  // A set without triangles answers nothing.
  eRef<eTriMesh> empty = meshOf("none", nullptr, triangleSet({}));
  BoxQuery query(eBox3{{-10, -10, -10}, {10, 10, 10}});
  EXPECT_EQ(0, empty->accept(&query));
  EXPECT_TRUE(query.tested.empty());
}

TEST(IsectActionTest, ClipSegmentToBox) {
  const eBox3 box{{0, 0, 0}, {10, 10, 10}};
  struct Case {
    const char* what;
    ePoint3 a, b;
    bool hits;
    ePoint3 at;
  };
  // Two worked cases. From (-10, -5, 5) to (10, 15, 5), the segment reaches x = 0 halfway, at y =
  // 5, inside the box. From (-10, 5, 5) to (5, 20, 5), it reaches x = 0 at y = 15, already past y
  // = 10, so it misses.
  const Case cases[] = {
      {"inside start", {5, 5, 5}, {50, 50, 50}, true, {5, 5, 5}},
      {"clipped on min x", {-10, 5, 5}, {10, 5, 5}, true, {0, 5, 5}},
      {"clipped on max z", {5, 5, 20}, {5, 5, 0}, true, {5, 5, 10}},
      {"clipped on two planes", {-10, -5, 5}, {10, 15, 5}, true, {0, 5, 5}},
      {"both ends beyond one plane", {-10, 5, 5}, {-1, 5, 5}, false, {}},
      {"passes a corner", {-10, 5, 5}, {5, 20, 5}, false, {}},
      {"ends inside from below", {5, -10, 5}, {5, 1, 5}, true, {5, 0, 5}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    ePoint3 out(-99, -99, -99);
    EXPECT_EQ(t.hits, clipSegmentToBox(t.a, t.b, box, out));
    if (t.hits) {
      EXPECT_NEAR(t.at.x, out.x, 1e-5f);
      EXPECT_NEAR(t.at.y, out.y, 1e-5f);
      EXPECT_NEAR(t.at.z, out.z, 1e-5f);
    }
  }
}

// The owner hears "touch" for a mesh that hit and "untouch" once it no longer
// does; inside an actor only the actor reports.
TEST_F(CollisionTest, TouchesAreReportedToTheOwnersBox) {
  Listener* hero = new Listener(eString("hero"), scene);
  boxAt(hero, 0);
  Listener* rock = new Listener(eString("rock"), scene);
  boxAt(rock, 0.5f);
  eTriMesh* face = meshOf("face", rock, triangleSet({kUnit, kUnit}));
  BoxQuery query(eBox3{{-1, -1, -1}, {2, 2, 1}});
  query.setOwner(hero);
  query.hits = {0};
  face->accept(&query);
  EXPECT_TRUE(face->isTouching(hero));
  query.hits.clear();
  // Resetting the hit flag makes the second walk judge only its own contacts, so the lost contact
  // reports "untouch".
  query._hitNow = false;
  face->accept(&query);
  EXPECT_FALSE(face->isTouching(hero));
  EXPECT_EQ((std::vector<std::string>{"touch:face:face", "untouch:face:face"}), hero->heard);

  eRef<Actor> actor = new Actor;
  query.hits = {0};
  query._hitNow = false;
  // With an actor current, the mesh inside it reports nothing to the owner, so the hero is not
  // marked as touched.
  query._currentActor = actor;
  face->accept(&query);
  EXPECT_FALSE(face->isTouching(hero));
  query.reportTouch(actor);  // no box: nothing to track
  // Clearing the hits also drops the current actor and both hit flags.
  query.clearHits();
  EXPECT_EQ(nullptr, query._currentActor);
  EXPECT_FALSE(query.hasHit());
  EXPECT_FALSE(query._hitNow);
}

// An actor reached through Actor::accept: its active collision gadgets answer
// first (the mesh gadget walks its own mesh), and only when none hit or
// stopped is its subtree visited as a pivot's.
TEST_F(ActorQueryTest, ActorsAnswerThroughTheirCollisionGadgetsFirst) {
  struct Case {
    const char* what;
    bool hooked;
    std::map<std::string, std::pair<bool, int32_t>> answers;
    uint16_t noCollide;
    std::vector<std::string> visited;
    size_t tested;  // triangles of the shell (gadget) and the body (subtree)
    int32_t result;
  };
  // In the "gadgets answer 0" case, m1 walks the shell's 2 triangles through visitItemNode,
  // unrecorded in `visited`. Then the subtree adds the body's 2 triangles and visits "tail",
  // giving 4.
  const Case cases[] = {
      {"no gadget list: the subtree as a pivot's", false, {}, 0, {"tail"}, 2, 0},
      {"gadgets answer 0: then the subtree", true, {}, 0, {"cyl:c1", "sph:s1", "tail"}, 4, 0},
      {"a hit ends the list and the visit", true, {{"c1", {true, 1}}}, 0, {"cyl:c1"}, 0, 1},
      {"answer 2 ends the list and the visit", true, {{"s1", {false, 2}}}, 0, {"cyl:c1", "sph:s1"}, 0, 2},
      {"a skipped actor is not visited", true, {}, 255, {}, 0, 1},
  };
  eRef<eTriMesh> shell = meshOf("shell", nullptr, triangleSet({kUnit, kUnit}));
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // Setting the hook per case also covers a null hook, where the actor is visited as a pivot
    // alone.
    eIsectAction::acceptCollisionsHook = t.hooked ? acceptGadgetList : nullptr;
    Actor* actor = new Actor(eString("actor"), scene);
    meshOf("body", actor, triangleSet({kUnit, kUnit}));
    plainNode("tail", actor);
    actor->_noCollide = t.noCollide;
    QueryGadgetDouble c1("c1", 'c'), s1("s1", 's'), m1("m1", 'm', shell);
    eRef<GadgetListActorDouble> collision = new GadgetListActorDouble;
    collision->gadgets = {&c1, &s1, &m1};
    BoxQuery query(eBox3{{-1, -1, -1}, {2, 2, 1}});
    query.gadgetAnswers = t.answers;
    query._findAll = 1;
    // Without a collision gadget the actor answers 0 and nothing inside it is visited.
    EXPECT_EQ(0, actor->accept(&query)) << "no collision gadget: no visit";
    EXPECT_TRUE(query.visited.empty());
    actor->_collision = collision;
    EXPECT_EQ(t.result, actor->accept(&query));
    EXPECT_EQ(t.visited, query.visited);
    EXPECT_EQ(t.tested, query.tested.size());
    EXPECT_EQ(t.answers.count("c1") ? 1 : 0, c1.hits);
    EXPECT_EQ(nullptr, query._currentActor);
    actor->_collision = nullptr;
    // Detaching the actor leaves the scene with no actor from an earlier case.
    scene->detachChild(actor);
  }
}

// The owner hears of an actor as one node, never of the meshes inside it; an
// actor with a box of its own reports only its own contact, whatever hit
// before it, and the earlier hit stands again after its report.
TEST_F(ActorQueryTest, ActorsReportTouchesAsOneNode) {
  Listener* hero = new Listener(eString("hero"), scene);
  boxAt(hero, 0);
  Actor* actor = new Actor(eString("actor"), scene);
  boxAt(actor, 0.5f);
  meshOf("face", actor, triangleSet({kUnit, kUnit}));
  eRef<GadgetListActorDouble> collision = new GadgetListActorDouble;
  actor->_collision = collision;
  eRef<Actor> outer = new Actor;
  BoxQuery query(eBox3{{-1, -1, -1}, {2, 2, 1}});
  query.setOwner(hero);
  query.hits = {0};
  // The enclosing actor must be current again once this actor's visit ends.
  query._currentActor = outer;
  EXPECT_EQ(0, actor->accept(&query));
  EXPECT_TRUE(query._hitNow);
  EXPECT_EQ(outer.get(), query._currentActor) << "the enclosing actor comes back";
  EXPECT_EQ((std::vector<std::string>{"touch:actor:actor"}), hero->heard);
  query.hits.clear();
  // The hit flag is set before this walk; it still holds after the actor reports its untouch.
  query._hitNow = true;
  EXPECT_EQ(0, actor->accept(&query));
  EXPECT_TRUE(query._hitNow);
  EXPECT_EQ((std::vector<std::string>{"touch:actor:actor", "untouch:actor:actor"}), hero->heard);
  actor->_collision = nullptr;
}

TEST(IsectActionTest, ListingAndStatistics) {
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  eRef<eALBox> box = new eALBox;
  box->_overlaps.append(meshOf("grid", root, triangleSet(terrain(4, 4))));
  box->_overlaps.append(meshOf("pair", root, triangleSet({kUnit, kUnit})));
  // The grid is listed twice: the listing shows each overlap entry, but the per-mesh statistics
  // hold it once.
  box->_overlaps.append(box->_overlaps[0]);
  std::ostringstream log;
  // std::clog goes to a string for the listing and the dump, and is put back before the assertions
  // read the results.
  std::streambuf* saved = std::clog.rdbuf(log.rdbuf());
  resetABStats();
  listColliders = true;
  abStatsPerMesh = true;
  BoxQuery query(eBox3{{-1, -1, -1}, {2, 2, 1}});
  query._findAll = 1;
  query.iterateColliders(box);
  listColliders = false;
  EXPECT_EQ("--- iterate colliders ---\ngrid\npair\ngrid\n", log.str());
  log.str("");
  dumpABStats();
  abStatsPerMesh = false;
  const ABStat total = theABStat;
  resetABStats();
  std::clog.rdbuf(saved);
  // Resetting clears the per-mesh table as well as the totals.
  ASSERT_EQ(0u, abStatMeshes.size());
  EXPECT_EQ(0, theABStat.triBoxCountS);
  const int32_t s = total.triBoxCountS, f = total.triBoxCountF, n = total.isectABBox;
  // Every triangle handed over is counted in triBoxCountS.
  EXPECT_EQ(int32_t(query.tested.size()), s);
  std::ostringstream expected;
  expected << "   triBoxCount  : " << s + f << "\n   triBoxCountS : " << s << "\n   triBoxCountF : " << f
           << "\n   isectABBox   : " << n << "\n   pop          : 0\n-- objects: \n";
  EXPECT_EQ(0, log.str().rfind(expected.str(), 0)) << log.str();
  EXPECT_NE(std::string::npos, log.str().find("grid\n   triBoxCount  : "));
  EXPECT_NE(std::string::npos, log.str().find("pair\n   triBoxCount  : 2\n   triBoxCountS : 2\n"));
  EXPECT_EQ(std::string::npos, log.str().find("grid", log.str().find("grid") + 1));
  box->_overlaps.clear();
}

using IsectActionDeathTest = ::testing::Test;

// A tree set up by hand deeper than the walk's stack ends the walk.
TEST(IsectActionDeathTest, TreesDeeperThanTheStackAreFatal) {
  // The chain's depth exceeds kMaxABBDepth by two, past the walk's stack.
  eRef<eTriMesh> mesh = meshOf("deep", nullptr, chainSet(eGeoSet::kMaxABBDepth + 2));
  BoxQuery query(eBox3{{-1, -1, -1}, {2, 2, 1}});
  EXPECT_EXIT(
      {
        dup2(2, 1);
        mesh->accept(&query);
      },
      ::testing::ExitedWithCode(1), "box tree of mesh 'deep' deeper than 2000 levels");
}

}  // namespace
