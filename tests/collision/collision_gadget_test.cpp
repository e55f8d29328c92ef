// The collision gadgets in scripted actors: hit marks turned into events,
// the statuses and messages, hurting the hero, shapes on bones, the mesh
// gadget, the one-shot flag gadgets and the primitives' own query.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>

#include "app/GameServices.h"
#include "collision/CollisionFlags.h"
#include "collision/CollisionMesh.h"
#include "collision/CollisionPrimitive.h"
#include "collision/VolumeQueries.h"
#include "collision/Zone.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Property.h"
#include "scene/TriMesh.h"
#include "tests/collision/mesh_fixture.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/collision/gadget_fixture.h"

namespace {

int32_t tell(eObject* target, const char* name, eRefCounter* argument = nullptr) {
  eRef<eMsg> message = argument ? new eRefMsg(eString(name), argument) : new eMsg(eString(name));
  return target->handleMessage(message);
}

bool ask(Gadget* gadget, const char* status) { return gadget->status(eString(status), nullptr); }

// A 20 by 20 square at height z facing up, centred on (x, y).
eTriMesh* tileAt(const char* name, eGroup* parent, float x, float y, float z) {
  const ePoint3 a(x - 10, y - 10, z), b(x + 10, y - 10, z), c(x - 10, y + 10, z), d(x + 10, y + 10, z);
  return meshOf(name, parent, {{a, b, c}, {b, d, c}});
}

using CollisionEventTest = GadgetTest;

// Each update turns the marks since the last one into at most one event.
TEST_F(CollisionEventTest, HitMarksBecomeTouchAndUntouchEventsAtTheNextUpdate) {
  const int32_t slot = add(&eCollisionSphere::typeInfo, "ball");
  Actor* actor = makeActor();
  start(actor);
  eCollision* ball = at<eCollision>(actor, slot);
  struct Frame {
    int32_t marks;  // hits marked during the frame
    const char* heard;
    bool normal, attack;  // the statuses after the update
  } frames[] = {
      {1, "heroTouch() ", true, false},  {0, "heroUntouch() ", false, false}, {0, "", false, false},
      {1, "heroTouch() ", true, false},  {2, "heroTouch() ", false, true},    {2, "", false, true},
      {3, "heroTouch() ", true, true},   {0, "heroUntouch() ", false, false},
  };
  int32_t previous = 0;
  for (const Frame& f : frames) {
    if (f.marks) ball->markHit(f.marks);
    // A mark shows in the statuses at once, beside the last frame's.
    EXPECT_EQ(ask(ball, "isNormalCollision"), ((previous | f.marks) & 1) != 0);
    previous = f.marks;
    actor->updateScript(nullptr);
    EXPECT_EQ(heard(actor), f.heard) << f.marks;
    EXPECT_EQ(ask(ball, "isNormalCollision"), f.normal) << f.marks;
    EXPECT_EQ(ask(ball, "isAttackCollision"), f.attack) << f.marks;
  }
}

TEST_F(CollisionEventTest, OnlyAnEnteredAndEnabledGadgetHearsHits) {
  const int32_t slot = add(&eCollisionCylinder::typeInfo, "post");
  Actor* actor = makeActor();
  start(actor);
  eCollision* post = at<eCollision>(actor, slot);

  shiftTo(actor, away);
  EXPECT_FALSE(post->isActive());
  post->markHit(3);
  actor->updateScript(nullptr);
  EXPECT_EQ(heard(actor), "");
  EXPECT_FALSE(ask(post, "isNormalCollision"));
  EXPECT_FALSE(ask(post, "isAttackCollision"));

  shiftTo(actor, idle);
  EXPECT_TRUE(post->isActive());
  EXPECT_EQ(1, tell(post, "setDisabled"));
  EXPECT_FALSE(ask(post, "isNormalCollision")) << "the marks are dropped";
  actor->updateScript(nullptr);
  EXPECT_EQ(heard(actor), "") << "disabled";
  EXPECT_EQ(1, tell(post, "setEnabled"));
  EXPECT_FALSE(ask(post, "isNormalCollision"));
  post->markHit(1);
  actor->updateScript(nullptr);
  EXPECT_EQ(heard(actor), "heroTouch() ");

  // A restart forgets the marks and waits for the state to be entered.
  post->markHit(1);
  post->restart();
  EXPECT_FALSE(post->isActive());
  EXPECT_FALSE(ask(post, "isNormalCollision"));
}

TEST_F(CollisionEventTest, MessagesCheckTheirArgumentAndUnknownStatusesAreFatal) {
  const int32_t slot = add(&eCollisionSphere::typeInfo, "ball");
  Actor* actor = makeActor();
  start(actor);
  eCollisionSphere* ball = at<eCollisionSphere>(actor, slot);
  struct Case {
    const char* message;
    eRefCounter* argument;
    int32_t answer;
    float r;  // afterwards
  } cases[] = {
      {"setR", new eFloat(6), 1, 6},
      {"increase", new eFloat(1.5f), 1, 7.5f},
      {"decrease", new eFloat(2), 1, 5.5f},
      {"decrease", new eFloat(9), 1, 0},
      {"setR", new eString2(eString("6")), -1, 0},
      {"increase", nullptr, -1, 0},
      {"hitHero", nullptr, -1, 0},
      {"hitHero", new eFloatPair(1, 2), -1, 0},
      {"jump", nullptr, -1, 0},
  };
  for (const Case& c : cases) {
    eRef<eRefCounter> held = c.argument;
    EXPECT_EQ(c.answer, tell(ball, c.message, c.argument)) << c.message;
    EXPECT_EQ(c.r, ball->_r) << c.message;
  }
  EXPECT_FALSE(ask(ball, "anyWorldCollision"));
  EXPECT_DEATH(ask(ball, "isTouching"), "Undefined status isTouching");
}

// Records what the hero is told, with the values of the typed messages.
class HeroDouble : public eNode {
 public:
  using eNode::eNode;
  int32_t handleMessage(eMsg* m) override {
    std::ostringstream line;
    line << m->getName().c_str();
    if (eIntMsg* i = eKindCast<eIntMsg>(m)) line << "=" << i->_arg;
    if (eRefMsg* r = eKindCast<eRefMsg>(m))
      if (eFloatTriple* t = eKindCast<eFloatTriple>(r->_arg.get())) line << "=" << t->_x << "," << t->_y << "," << t->_z;
    line << (m->_sender == expectedSender ? "" : "(other sender)") << " ";
    heard += line.str();
    return 1;
  }
  std::string heard;
  eObject* expectedSender = nullptr;
};

HeroDouble* theHero = nullptr;

TEST_F(CollisionEventTest, HitHeroTellsTheHeroHowWhereAndHowMuch) {
  const int32_t slot = add(&eCollisionSphere::typeInfo, "ball");
  Actor* actor = makeActor();
  start(actor);
  actor->_world.position = ePoint3(1, 2, 3);
  eCollisionSphere* ball = at<eCollisionSphere>(actor, slot);
  ball->_offsetZ = 4;

  eRef<HeroDouble> hero = new HeroDouble(eString("Tovik"), nullptr);
  hero->expectedSender = ball;
  const auto installed = theGameFlowHooks.getHero;
  theGameFlowHooks.getHero = nullptr;
  EXPECT_EQ(1, tell(ball, "hitHero", new eFloat(7.9f))) << "no hero: nothing to hurt";
  theHero = hero;
  theGameFlowHooks.getHero = [] { return static_cast<eNode*>(theHero); };
  EXPECT_EQ(1, tell(ball, "hitHero", new eFloat(7.9f)));
  EXPECT_EQ(hero->heard, "death_type=0 decrease_energy_position=1,2,7 decrease_energy=7 ");
  hero->heard.clear();
  EXPECT_EQ(1, tell(ball, "hitHero", new eFloat(-2.5f)));
  EXPECT_EQ(hero->heard, "death_type=0 decrease_energy_position=1,2,7 decrease_energy=-2 ") << "toward zero";
  theGameFlowHooks.getHero = installed;
  theHero = nullptr;
}

// The stored properties a state declares reach their gadgets' members when
// the state is entered (the field tokens come from the classes' "enum").
TEST_F(GadgetTest, StatePropertiesReachTheGadgetsMembers) {
  const int32_t ball = add(&eCollisionSphere::typeInfo, "ball");
  const int32_t post = add(&eCollisionCylinder::typeInfo, "post");
  const int32_t flags = add(&eSetCollisionFlags::typeInfo, "flags", script);
  auto property = [](State* state, int32_t slot, const char* name, auto value) {
    Property* p = new Property(eString(name));
    if constexpr (std::is_same_v<decltype(value), bool>)
      p->setBool(value);
    else if constexpr (std::is_same_v<decltype(value), int32_t>)
      p->setInt(value);
    else
      p->setFloat(value);
    p->_slot = int16_t(slot);
    state->addProperty(p);
  };
  property(idle, ball, "heroResponse", true);
  property(idle, ball, "canStandOn", true);
  property(idle, ball, "r", 4.0f);
  property(idle, ball, "offsetZ", 2.0f);
  property(idle, ball, "offsetInLocal", true);
  property(idle, ball, "useScaling", true);
  property(idle, post, "h", 6.0f);
  property(idle, post, "offsetX", -1.0f);
  property(script, flags, "flags", int32_t(eIsectAction::NO_CAMERA));
  script->_needsFixup = true;
  Actor* actor = makeActor();
  start(actor);
  eCollisionSphere* sphere = at<eCollisionSphere>(actor, ball);
  EXPECT_TRUE(sphere->getHeroResponse());
  EXPECT_TRUE(sphere->canStandOn());
  EXPECT_EQ(sphere->_r, 4);
  EXPECT_EQ(sphere->_offsetZ, 2);
  EXPECT_TRUE(sphere->_offsetInLocal);
  EXPECT_TRUE(sphere->_useScaling);
  eCollisionCylinder* cylinder = at<eCollisionCylinder>(actor, post);
  EXPECT_EQ(cylinder->_r, 10) << "the default";
  EXPECT_EQ(cylinder->_h, 6);
  EXPECT_EQ(cylinder->_offsetX, -1);
  EXPECT_FALSE(cylinder->getHeroResponse());
  EXPECT_EQ(actor->_noCollide, eIsectAction::NO_CAMERA);
}

using PrimitiveTest = GadgetTest;

// The bone "Hand" sits at (10, 0, 0) turned a quarter about z (x to -y)
// with world scale s; the offset (1, 2, 0) and the sizes r 3, h 4.
TEST_F(PrimitiveTest, ShapesFollowTheirBoneWithTheOffset) {
  const int32_t sphere = add(&eCollisionSphere::typeInfo, "ball");
  const int32_t cylinder = add(&eCollisionCylinder::typeInfo, "post");
  prop(idle, "ball", "bone", "Hand");
  prop(idle, "post", "bone", "Hand");
  struct Case {
    bool inLocal, scaling;
    float scale;
    ePoint3 position;
    float r, h;
  } cases[] = {
      {false, false, 2, {11, 2, 0}, 3, 4},
      {true, false, 2, {12, -1, 0}, 3, 4},
      {false, true, 2, {12, 4, 0}, 6, 8},
      {true, true, -2, {6, 2, 0}, 6, 8},
  };
  for (const Case& c : cases) {
    Actor* actor = makeActor();
    eTransform* hand = new eTransform(eString("Hand"), actor);
    start(actor);
    hand->_world = eSRP{eQuat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)), ePoint3(10, 0, 0), c.scale};
    for (eCollisionPrimitive* g : {at<eCollisionPrimitive>(actor, sphere), at<eCollisionPrimitive>(actor, cylinder)}) {
      EXPECT_EQ(g->_bone.get(), hand);
      g->_offsetX = 1;
      g->_offsetY = 2;
      g->_offsetInLocal = c.inLocal;
      g->_useScaling = c.scaling;
      g->_r = 3;
      ePoint3 p;
      g->getPosition(p);
      EXPECT_NEAR(p.x, c.position.x, 1e-5f) << c.inLocal << c.scaling;
      EXPECT_NEAR(p.y, c.position.y, 1e-5f) << c.inLocal << c.scaling;
      EXPECT_NEAR(p.z, c.position.z, 1e-5f);
      EXPECT_EQ(g->getRadius(), c.r);
    }
    at<eCollisionCylinder>(actor, cylinder)->_h = 4;
    EXPECT_EQ(at<eCollisionCylinder>(actor, cylinder)->getHeight(), c.h);
    scene->detachChild(actor);
  }
}

TEST_F(PrimitiveTest, TheDefaultBoneFallsBackToTheActorAnyOtherMustExist) {
  const int32_t slot = add(&eCollisionSphere::typeInfo, "ball");
  Actor* plain = makeActor("plain");
  start(plain);
  EXPECT_EQ(at<eCollisionPrimitive>(plain, slot)->_bone.get(), plain);

  Actor* withDummy = makeActor("dummy");
  eTransform* group = new eTransform(eString("Body"), withDummy);
  eNode* kolizja = new eNode(eString("Kolizja"), group);
  start(withDummy);
  EXPECT_EQ(at<eCollisionPrimitive>(withDummy, slot)->_bone.get(), kolizja);
  group->_world.position = ePoint3(0, 5, 0);
  ePoint3 p;
  at<eCollisionPrimitive>(withDummy, slot)->getPosition(p);
  EXPECT_EQ(p, ePoint3(0, 5, 0)) << "a plain node is placed by its transform";
  // A bone that goes away leaves the shape at its actor.
  withDummy->_world.position = ePoint3(7, 0, 0);
  withDummy->detachChild(group);
  EXPECT_EQ(at<eCollisionPrimitive>(withDummy, slot)->_bone.get(), nullptr);
  at<eCollisionPrimitive>(withDummy, slot)->getPosition(p);
  EXPECT_EQ(p, ePoint3(7, 0, 0));

  prop(idle, "ball", "bone", "Foot");
  Actor* missing = makeActor("missing");
  EXPECT_DEATH(start(missing), "no bone or dummy named : 'Foot'\\.");
}

// The first collision gadget gives an actor without any collision its
// collision back; the flag gadgets set the flags at begin.
TEST_F(GadgetTest, FlagGadgetsAndTheFirstCollisionGadgetSetNoCollideFlags) {
  add(&eCollisionSphere::typeInfo, "ball");
  Actor* actor = makeActor();
  actor->_noCollide = 255;
  start(actor);
  EXPECT_EQ(actor->_noCollide, 0);
  EXPECT_EQ(actor->collectNoCollideFlags(), 0) << "the actor's own flags, its list not empty";

  // No-collide bits: a query skipping NO_HERO passes an actor with them by.
  const int32_t flags = add(&eSetCollisionFlags::typeInfo, "flags", script);
  Actor* shy = makeActor("shy");
  tileAt("body", shy, 0, 0, 0);
  at<eSetCollisionFlags>(shy, flags)->_flags = eIsectAction::NO_HERO;
  start(shy);
  EXPECT_EQ(shy->_noCollide, eIsectAction::NO_HERO);
  eRef<eALBox> box = new eALBox;
  box->_overlaps.append(shy);
  for (int32_t mask : {0, int32_t(eIsectAction::NO_HERO)}) {
    eCylinderIsectAction query(5, 4, 0, 0, 1);
    query.setSkipFlags(mask);
    EXPECT_EQ(query.iterateColliders(box) != 0, mask == 0) << mask;
  }
  box->_overlaps.clear();

  // "NO_COLLIDE" is declared twice: the first declaration counts.
  struct Consts : eEnumMsg {
    void enumIntConst(const char* name, int32_t value) override {
      if (!found.count(name)) found[name] = value;
    }
    std::map<std::string, int32_t> found;
  } consts;
  eSetCollisionFlags::dispatcher(nullptr, &consts);
  EXPECT_EQ(consts.found, (std::map<std::string, int32_t>{
                              {"ALL", 0}, {"NO_CAMERA", 16}, {"NO_COLLIDE", 64}, {"NO_HERO", 32}, {"NO_OTHERS", 128}}));
}

TEST_F(GadgetTest, TurnCollisionOffSilencesEverythingBelowTheActorButZones) {
  add(&eTurnCollisionOff::typeInfo, "off", script);
  Actor* actor = makeActor();
  actor->_noCollide = 0;
  eTransform* arm = new eTransform(eString("arm"), actor);
  eTriMesh* hand = tileAt("hand", arm, 0, 0, 0);
  eBoxZone* zone = new eBoxZone;
  actor->attachChild(zone, -1);
  new eALBox(hand, eBox3{{-10, -10, -1}, {10, 10, 1}});
  ASSERT_TRUE(zone->getALBox());
  start(actor);
  EXPECT_EQ(arm->_noCollide, 255);
  EXPECT_EQ(hand->_noCollide, 255);
  EXPECT_EQ(hand->getALBox(), nullptr);
  EXPECT_NE(zone->getALBox(), nullptr);
}

// The list goes at end; an actor whose script changes loses its collision
// gadget with the other instances: queries no longer reach the old one.
TEST_F(GadgetTest, ANewScriptDropsTheActorsCollisionGadget) {
  add(&eCollisionSphere::typeInfo, "ball");
  Actor* actor = makeActor();
  start(actor);
  ASSERT_EQ(actor->_collision, actor->gadgetAt(0));
  const eActorCollision* list = at<eActorCollision>(actor, 0);
  EXPECT_EQ(list->getCollisions().count, 1);
  actor->end();
  EXPECT_EQ(list->getCollisions().count, 0) << "end lets go of the list";
  actor->bindScript(new Namespace(eString("other")));
  EXPECT_EQ(actor->_collision, nullptr);
  eSphereIsectAction query(5, 0, 0, 0);
  EXPECT_EQ(0, actor->accept(&query));
}

// A script without the actor's collision gadget: its collision gadgets
// begin, but no query reaches them.
TEST_F(GadgetTest, WithoutTheActorsCollisionGadgetNoQueryReachesTheOthers) {
  script->_gadgets.remove(0);
  const int32_t slot = add(&eCollisionSphere::typeInfo, "ball");
  Actor* actor = makeActor();
  start(actor);
  EXPECT_EQ(actor->_collision, nullptr);
  EXPECT_TRUE(at<eCollision>(actor, slot)->isActive());
  eSphereIsectAction query(20, 0, 0, 0);
  query._allGadgets = true;
  EXPECT_EQ(0, actor->accept(&query));
  EXPECT_FALSE(query._hitNow);
}

using MeshGadgetTest = GadgetTest;

// crate: the transform "Body" above the meshes "wheel1" and "body"; the mesh
// "wheel2"; the transform "door" above the mesh "door".
TEST_F(MeshGadgetTest, FindsItsMeshFirstByPrefixOrByName) {
  const int32_t slot = add(&eCollisionMesh::typeInfo, "shell");
  struct Case {
    const char* key;
    const char* value;
    const char* found;
  } cases[] = {
      {nullptr, nullptr, "wheel1"},
      {"meshNameStartsWith", "bo", "body"},
      {"meshName", "body", "body"},
      {"meshName", "door", "door"},
  };
  for (const Case& c : cases) {
    idle->_sections.clear();
    if (c.key) {
      prop(idle, "shell", "findFirst", "false");
      prop(idle, "shell", c.key, c.value);
    }
    Actor* actor = makeActor();
    eTransform* body = new eTransform(eString("Body"), actor);
    tileAt("wheel1", body, 0, 0, 0);
    tileAt("body", body, 0, 0, 5);
    tileAt("wheel2", actor, 0, 0, 9);
    tileAt("door", new eTransform(eString("door"), actor), 0, 0, 12);
    start(actor);
    eTriMesh* mesh = at<eCollisionMesh>(actor, slot)->getMesh();
    ASSERT_TRUE(mesh);
    EXPECT_STREQ(mesh->_name.c_str(), c.found);
    EXPECT_TRUE(mesh->getFlags() & eGeometry::NF_COLLISION_DISABLED);
    actor->end();
    EXPECT_FALSE(mesh->getFlags() & eGeometry::NF_COLLISION_DISABLED) << "end gives its collision back";
    actor->reset(nullptr);
    EXPECT_TRUE(mesh->getFlags() & eGeometry::NF_COLLISION_DISABLED) << "restart takes it again";
    scene->detachChild(actor);
  }
}

// A missing mesh dumps the scene to the log stream, then stops.
TEST_F(MeshGadgetTest, MissingMeshesAndMeshesWithoutATreeAreFatal) {
  add(&eCollisionMesh::typeInfo, "shell");
  auto run = [this](const char* what) {
    std::clog.rdbuf(std::cerr.rdbuf());
    Actor* actor = makeActor();
    new eNode(eString("lamp"), actor);
    if (!std::strcmp(what, "flat")) {
      eTriMesh* flat = tileAt("flat", actor, 0, 0, 0);
      flat->getGeoSet()->_boxTree = nullptr;
    }
    start(actor);
  };
  EXPECT_DEATH(run("none"), "lamp(.|\n)*no trimesh named found in actor 'crate'");
  prop(idle, "shell", "findFirst", "false");
  prop(idle, "shell", "meshNameStartsWith", "wheel");
  EXPECT_DEATH(run("none"), "lamp(.|\n)*no trimesh named : 'wheel' found in actor 'crate' \\['crate.def'\\]");
  idle->_sections.clear();
  prop(idle, "shell", "findFirst", "false");
  prop(idle, "shell", "meshName", "lamp");
  EXPECT_DEATH(run("none"), "lamp(.|\n)*no trimesh named : 'lamp' found in actor 'crate' \\['crate.def'\\]");
  idle->_sections.clear();
  EXPECT_DEATH(run("flat"), "mesh 'flat' has no ABB tree\\.");
}

// The mesh's box gives way to the actor's: an actor box is moved onto the
// mesh box's centre; without one the actor gets a box around the mesh box
// grown by the distance of the centres.
// (An actor with a box of its own has taken the boxes below it away when it
// began: the gadget is begun alone here.)
TEST_F(MeshGadgetTest, TheActorsBoxTakesOverTheMeshBox) {
  const int32_t slot = add(&eCollisionMesh::typeInfo, "shell");
  for (bool actorBox : {true, false}) {
    Actor* actor = makeActor();
    actor->_world.position = ePoint3(1, 1, 0);
    eTriMesh* mesh = tileAt("shell", actor, 0, 0, 0);
    new eALBox(mesh, eBox3{{4, 0, 0}, {8, 2, 4}});
    if (actorBox) new eALBox(actor, eBox3{{-1, -1, -1}, {3, 3, 3}});
    at<eCollisionMesh>(actor, slot)->begin(actor, idle);
    EXPECT_EQ(mesh->getALBox(), nullptr);
    ASSERT_TRUE(actor->getALBox());
    eBox3 box;
    actor->getALBox()->getBox(&box);
    // Centre (6, 1, 2); half sizes (2, 1, 2), grown by |(5, 0, 2)|.
    const eBox3 expected = actorBox ? eBox3{{4, -1, 0}, {8, 3, 4}} : eBox3{{-1, 0, -2}, {13, 2, 6}};
    EXPECT_EQ(box.min, expected.min) << actorBox;
    EXPECT_EQ(box.max, expected.max) << actorBox;
    scene->detachChild(actor);
  }
}

// A query through the actor tests the mesh while the gadget's state is
// entered; the mesh alone, or the actor in another state, is passed by.
TEST_F(MeshGadgetTest, OnlyAQueryThroughTheActorTestsTheMesh) {
  add(&eCollisionMesh::typeInfo, "shell");
  Actor* actor = makeActor();
  eTriMesh* mesh = tileAt("shell", actor, 0, 0, 0);
  start(actor);
  eCylinderIsectAction query(5, 4, 0, 0, 1);
  EXPECT_EQ(1, actor->accept(&query));
  EXPECT_TRUE(mesh->getFlags() & eGeometry::NF_COLLISION_DISABLED) << "off again after the visit";
  query.clearHits();
  EXPECT_EQ(1, mesh->accept(&query)) << "skipped";
  EXPECT_FALSE(query._hitNow);
  shiftTo(actor, away);
  EXPECT_EQ(0, actor->accept(&query));
  EXPECT_FALSE(query._hitNow);
}

using OwnQueryTest = GadgetTest;

// The crate's ball asks the world through the crate's box: a wall it
// reaches, and another actor's sphere that does not answer the hero; each
// change of contact is reported both ways.
TEST_F(OwnQueryTest, IsectFindsWhatThePrimitiveTouchesAndReportsTouches) {
  const int32_t slot = add(&eCollisionSphere::typeInfo, "ball");
  Listener* wall = new Listener(eString("wall"), scene);
  tileAt("wall tile", wall, 40, 0, 0);
  new eALBox(wall, eBox3{{29, -11, -1}, {51, 11, 1}});
  Actor* crate = makeActor();
  new eALBox(crate, eBox3{{-60, -60, -60}, {60, 60, 60}});
  Actor* rolling = makeActor("rolling");
  new eALBox(rolling, eBox3{{-45, -5, -5}, {-35, 5, 5}});
  start(crate);
  start(rolling);
  rolling->_world.position = ePoint3(-40, 0, 0);
  heard(crate);
  eCollisionSphere* ball = at<eCollisionSphere>(crate, slot);
  ball->_r = 5;
  struct Case {
    float x;  // the ball's offset
    bool any;
    const char* wallHeard;
    const char* crateHeard;
  } cases[] = {
      {0, false, "", ""},
      {28, true, "touch:crate:crate ", "touch(eTriMesh) "},
      {-32, true, "untouch:crate:crate ", "untouch(eTriMesh) touch(Actor) "},
      {0, false, "", "untouch(Actor) "},
  };
  for (const Case& c : cases) {
    ball->_offsetX = c.x;
    wall->heard.clear();
    EXPECT_EQ(1, tell(ball, "isect"));
    EXPECT_EQ(ask(ball, "anyWorldCollision"), c.any) << c.x;
    std::string wallHeard;
    for (const std::string& line : wall->heard) wallHeard += line + " ";
    EXPECT_EQ(wallHeard, c.wallHeard) << c.x;
    EXPECT_EQ(heard(crate), c.crateHeard) << c.x;
  }
}

TEST_F(OwnQueryTest, ACylinderAsksWithItsHeightAndAnActorWithoutBoxFindsNothing) {
  const int32_t slot = add(&eCollisionCylinder::typeInfo, "post");
  Listener* floor = new Listener(eString("floor"), scene);
  tileAt("floor tile", floor, 0, 0, -6);
  new eALBox(floor, eBox3{{-11, -11, -7}, {11, 11, -5}});
  Actor* crate = makeActor();
  start(crate);
  eCollisionCylinder* post = at<eCollisionCylinder>(crate, slot);
  post->_r = 2;
  post->_anyWorldCollision = 1;
  tell(post, "isect");
  EXPECT_FALSE(ask(post, "anyWorldCollision")) << "no box to ask through";
  new eALBox(crate, eBox3{{-20, -20, -20}, {20, 20, 20}});
  for (float h : {10.0f, 14.0f}) {
    post->_h = h;
    tell(post, "isect");
    EXPECT_EQ(ask(post, "anyWorldCollision"), h > 12) << h;
  }
}

}  // namespace
