// Trigger zones: shapes, sensor lists, enter and leave sequences, handlers
// that change the scene during an update, archives and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/death_output.h"
#include "collision/CollisionStats.h"
#include "collision/Zone.h"
#include "core/lang/Cloner.h"
#include "jix/Actor.h"
#include "scene/Pivot.h"
#include "tests/collision/collision_fixture.h"
#include "tests/scene/geometry_fixtures.h"
#include "tests/support/archive_bytes.h"

namespace {


// Wraps the name in a new message and returns handleMessage's result; the zone messages used below
// are expected to return 1.
int32_t sendMsg(eObject* target, const char* name) {
  eRef<eMsg> m = new eMsg(eString(name));
  return target->handleMessage(m);
}

// Boss's _super is Hero, so boss actors count as extending Hero. Every zone lives under place, and
// every zone's in and out actions go to ear.
class ZoneTest : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    hero = new Namespace(eString("Hero"));
    boss = new Namespace(eString("Boss"));
    boss->_super = hero;
    enemy = new Namespace(eString("Enemy"));
    place = new eTransform(eString("place"), scene);
    ear = new Listener(eString("ear"), scene);
  }

  // An actor of the script whose reference point (50 above its origin) is at
  // point; its box reaches from its origin to 10 above the point.
  Actor* actor(const char* name, Namespace* script, const ePoint3& point) {
    Actor* a = new Actor(eString(name), scene);
    a->_script = script;
    // The unit box only registers the actor with the broad phase; moveTo replaces its extent right
    // away.
    new eALBox(a, eBox3{{0, 0, 0}, {1, 1, 1}});
    moveTo(a, point);
    return a;
  }
  static void moveTo(Actor* a, const ePoint3& point) {
    // For point (50,50,100) the origin becomes (50,50,50) and the box spans (45,45,50) to
    // (55,55,110).
    a->_world.position = point - ePoint3(0, 0, eZone::kReferenceHeight);
    a->getALBox()->setBox(point - ePoint3(5, 5, 50), point + ePoint3(5, 5, 10));
  }

  // Besides the name and parent, the helper adds an "in" enter action and an "out" leave action
  // aimed at ear, so heard() shows "in:name" and "out:name".
  template <class Z>
  Z* zone(Z* z, const char* name) {
    z->setName(eString(name));
    place->attachChild(z, -1);
    z->addEnterAction(eAction(ear, eString("in"), nullptr, 0, false));
    z->addLeaveAction(eAction(ear, eString("out"), nullptr, 0, false));
    return z;
  }
  eBoxZone* boxZone(const char* name = "zone", const eBox3& box = {{0, 0, 0}, {100, 100, 100}}) {
    return zone(new eBoxZone(box), name);
  }
  // With parentChanged false, the sensor refits only while the zone's own NF_WORLD_CHANGED flag is
  // set (see the next test).
  void update(eZone* z, bool parentChanged = false) { z->update(nullptr, 1, 0, &place->_world, parentChanged); }

  // What the listener heard since the last call, as "message:sender ".
  std::string heard() {
    // Keeps the text before the first colon and everything from the last colon on. For example,
    // "in:x:zone" would become "in:zone". Clearing afterwards makes each call report only what is
    // new.
    std::string text;
    for (const std::string& line : ear->heard) {
      const size_t colon = line.find(':');
      text += line.substr(0, colon) + line.substr(line.rfind(':')) + " ";
    }
    ear->heard.clear();
    return text;
  }

  static std::string names(const TArray<eNode*>& nodes) {
    std::string text;
    for (eNode* n : nodes) text += std::string(n->getName().c_str()) + " ";
    return text;
  }

  eRef<Namespace> hero, boss, enemy;
  eTransform* place = nullptr;
  Listener* ear = nullptr;
};

// Boundaries count as inside: box faces, and the sphere at distance 5 (3-4-5). The cylinder's test
// ignores _centre. It is checked about the origin with z within ±10 (half of the height of 20) and
// a radius of 5, so its own centre point is outside.
TEST_F(ZoneTest, InsideTestsIncludeTheFacesAndIgnoreTheCylindersCentre) {
  eRef<eBoxZone> box = new eBoxZone({{-10, -20, -30}, {10, 20, 30}});
  eRef<eSphereZone> sphere = new eSphereZone;
  sphere->_centre = ePoint3(100, 0, 0);
  sphere->_radius = 5;
  eRef<eCylinderZone> cylinder = new eCylinderZone;
  cylinder->_centre = ePoint3(100, 100, 100);
  cylinder->_height = 20;
  cylinder->_radius = 5;
  const struct {
    eZone* zone;
    ePoint3 p;
    bool inside;
  } cases[] = {
      {box.get(), {10, 0, 0}, true},       {box.get(), {-10, 20, 30}, true},     {box.get(), {0, -20, 0}, true},
      {box.get(), {10.01f, 0, 0}, false},  {box.get(), {0, 0, -30.01f}, false},  {sphere.get(), {105, 0, 0}, true},
      {sphere.get(), {100, 3, 4}, true},   {sphere.get(), {0, 0, 0}, false},     {sphere.get(), {100, 0, 5.01f}, false},
      {cylinder.get(), {0, 0, 10}, true},  {cylinder.get(), {3, 4, -10}, true},  {cylinder.get(), {0, 0, 10.01f}, false},
      {cylinder.get(), {3, 4.01f, 0}, false}, {cylinder.get(), {100, 100, 100}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.zone->isInside(c.p), c.inside)
        << c.zone->getTypeInfo()->name << " (" << c.p.x << ", " << c.p.y << ", " << c.p.z << ")";
}

// For the box, scale 2 gives x 0..20, y 0..40, z 0..60. The turn maps these to x 0..40, y -20..0,
// and the move adds (100,200,300), giving (100,180,300)..(140,200,360). The sphere and cylinder
// ignore _centre and sit at the parent's position with doubled radius. The cylinder reaches 40 up
// and 40 down in z.
TEST_F(ZoneTest, SensorsFollowTheParentOnlyWhenItMovedOrAfterALoad) {
  eSRP world = eSRP::identity();
  world.position = ePoint3(100, 200, 300);
  world.scale = 2;
  world.rotation = eQuat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));  // (x, y) turns to (y, -x)
  place->_world = world;
  eBoxZone* box = boxZone("box", {{0, 0, 0}, {10, 20, 30}});
  eSphereZone* sphere = zone(new eSphereZone, "sphere");
  sphere->_centre = ePoint3(50, 50, 50);
  sphere->_radius = 5;
  eCylinderZone* cylinder = zone(new eCylinderZone, "cylinder");
  cylinder->_centre = ePoint3(50, 50, 50);
  cylinder->_height = 20;
  cylinder->_radius = 5;
  const struct {
    eZone* zone;
    ePoint3 min, max;
  } cases[] = {
      {box, {100, 180, 300}, {140, 200, 360}},          // the eight corners turned, scaled and moved
      {sphere, {90, 190, 290}, {110, 210, 310}},        // around the parent's position
      {cylinder, {90, 190, 260}, {110, 210, 340}},      // the full scaled height each way
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone->getName().c_str());
    ASSERT_TRUE(c.zone->getALBox()->isRegistered());
    // A freshly attached zone carries the flag; the first update refits it and clears it.
    ASSERT_TRUE(c.zone->hasFlag(NF_WORLD_CHANGED));
    update(c.zone);
    EXPECT_FALSE(c.zone->hasFlag(NF_WORLD_CHANGED));
    const ePoint3 min = c.zone->getALBox()->getMin(), max = c.zone->getALBox()->getMax();
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR((&min.x)[a], (&c.min.x)[a], 0.001f) << "axis " << a;
      EXPECT_NEAR((&max.x)[a], (&c.max.x)[a], 0.001f) << "axis " << a;
    }
    // Moving the parent without reporting a change leaves the box in place. Only parentChanged
    // true refits it, shifting min x by the 100 removed.
    place->_world.position = ePoint3(0, 0, 0);
    update(c.zone);
    EXPECT_NEAR(c.zone->getALBox()->getMin().x, c.min.x, 0.001f) << "the parent did not report a change";
    update(c.zone, true);
    EXPECT_NEAR(c.zone->getALBox()->getMin().x, c.min.x - 100, 0.001f);
    place->_world = world;
  }
}

// The heroes zone keeps the default collider "Hero", so it lists hero and boss (an extension of
// Hero) but not the scriptless actor or the plain crate. The enemies zone lists only foe.
TEST_F(ZoneTest, SensorsListActorsOfTheColliderScriptOrOneExtendingIt) {
  eBoxZone* heroes = boxZone("heroes", {{-100, -100, -100}, {100, 100, 100}});
  eBoxZone* enemies = boxZone("enemies", {{-100, -100, -100}, {100, 100, 100}});
  static_cast<eALZoneSensor*>(enemies->getALBox())->_colliderName = "Enemy";
  update(heroes);
  update(enemies);
  actor("hero", hero, {0, 0, 0});
  actor("boss", boss, {1, 0, 0});
  Actor* foe = actor("foe", enemy, {2, 0, 0});
  actor("scriptless", nullptr, {3, 0, 0});
  new eALBox(new eTransform(eString("crate"), scene), eBox3{{-1, -1, -1}, {1, 1, 1}});
  EXPECT_EQ(names(heroes->getALBox()->_overlaps), "hero boss ");
  EXPECT_EQ(names(enemies->getALBox()->_overlaps), "foe ");

  // Archives before version 126 rebuild the lists by the same rule.
  scene->rebuildOverlapLists();
  EXPECT_EQ(names(heroes->getALBox()->_overlaps), "hero boss ");
  EXPECT_EQ(names(enemies->getALBox()->_overlaps), "foe ");

  // A listed actor whose script changed still leaves the list.
  foe->_script = hero;
  moveTo(foe, {1000, 0, 0});
  EXPECT_EQ(names(enemies->getALBox()->_overlaps), "");
  // So does one dying with its box registered: by then it is no actor.
  {
    // The actor has no parent, yet its registered box still overlaps. When the eRef goes out of
    // scope at the block's end, the actor dies and must leave the list.
    eRef<Actor> loose = new Actor(eString("loose"), nullptr);
    loose->_script = hero;
    new eALBox(loose, eBox3{{-1, -1, -1}, {1, 1, 1}});
    EXPECT_EQ(names(heroes->getALBox()->_overlaps), "hero boss loose ");
  }
  EXPECT_EQ(names(heroes->getALBox()->_overlaps), "hero boss ");
  update(heroes);
  // checkBroadPhase must report no inconsistency in overlap bits after the removals above.
  EXPECT_EQ(checkBroadPhase(mgr()).find("overlap bits"), std::string::npos);
}

TEST_F(ZoneTest, ActorsEnterWhenTheirReferencePointComesInsideAndLeaveOnce) {
  eBoxZone* z = boxZone();
  update(z);
  // The actor's box (z 70..130) overlaps the zone, so it is listed. Entering needs the reference
  // point itself inside, though.
  Actor* a = actor("a", hero, {50, 50, 120});  // listed, but its point is above the box
  update(z);
  EXPECT_EQ(heard(), "");
  moveTo(a, {50, 50, 100});  // on the top face
  update(z);
  EXPECT_EQ(heard(), "in:zone ");
  update(z);
  EXPECT_EQ(heard(), "") << "staying inside fires nothing";
  // The box still overlaps (z 51..111), but the point at 101 is past the top face at 100.
  moveTo(a, {50, 50, 101});
  update(z);
  EXPECT_EQ(heard(), "out:zone ") << "still listed, no longer inside";
  moveTo(a, {50, 50, 50});
  update(z);
  moveTo(a, {500, 50, 50});
  update(z);
  // One update fires in; the next, after the actor is out of the overlap list entirely, fires out.
  EXPECT_EQ(heard(), "in:zone out:zone ") << "no longer listed";
  update(z);
  EXPECT_EQ(heard(), "");
}

TEST_F(ZoneTest, EnterAndLeaveSequences) {
  eBoxZone* z = boxZone();
  // The final true marks these as once-actions: they fire once until a reset re-enables them.
  z->addEnterAction(eAction(ear, eString("firstIn"), nullptr, 0, true));
  z->addLeaveAction(eAction(ear, eString("firstOut"), nullptr, 0, true));
  update(z);
  Actor* a = actor("a", hero, {500, 50, 50});

  // In and out again between two updates: nothing.
  moveTo(a, {50, 50, 50});
  // Zones only sample at update, so a round trip between updates goes unnoticed.
  moveTo(a, {500, 50, 50});
  update(z);
  EXPECT_EQ(heard(), "");

  moveTo(a, {50, 50, 50});
  update(z);
  EXPECT_EQ(heard(), "in:zone firstIn:zone ");

  // Forgotten: the next update finds the actor new.
  EXPECT_EQ(sendMsg(z, "emptyInsideInfo"), 1);
  EXPECT_TRUE(z->_inside.empty());
  update(z);
  EXPECT_EQ(heard(), "in:zone ") << "the once-action stays off";

  // A reset forgets without leave actions and enables the once-actions.
  EXPECT_EQ(sendMsg(z, "execLeaveActions"), 1);
  EXPECT_EQ(heard(), "out:zone firstOut:zone ") << "no subject needed";
  // reset also clears the inside list, runs no actions, and re-enables the once-actions.
  z->reset(nullptr);
  EXPECT_TRUE(z->_inside.empty());
  EXPECT_EQ(heard(), "");
  update(z);
  EXPECT_EQ(heard(), "in:zone firstIn:zone ");
  moveTo(a, {500, 50, 50});
  update(z);
  EXPECT_EQ(heard(), "out:zone firstOut:zone ");

  EXPECT_EQ(sendMsg(z, "execEnterActions"), 1);
  EXPECT_EQ(heard(), "in:zone ") << "fired with nobody inside";
}

// Actions of delay 0 run inside the update; what they drop must not be
// reached afterwards (the sanitizers watch).
TEST_F(ZoneTest, HandlersMayDropActorsAndTheZoneDuringTheUpdate) {
  eBoxZone* z = boxZone();
  update(z);
  Actor* a = actor("a", hero, {50, 50, 50});
  Actor* b = actor("b", hero, {60, 50, 50});
  // The handler detaches both actors while the zone is firing enter actions. The test expects a
  // single "in" and an emptied overlap list, with no further access to the dropped actors.
  ear->react = [&](eMsg* m) {
    if (!m->is("in")) return;
    scene->detachChild(a);
    scene->detachChild(b);
  };
  update(z);
  EXPECT_EQ(heard(), "in:zone ");
  EXPECT_EQ(z->getALBox()->_overlaps.count, 0);
  ear->react = nullptr;
  update(z);
  EXPECT_EQ(heard(), "out:zone ") << "the dead actor leaves once";
  EXPECT_TRUE(z->_inside.empty());

  // An actor that dies inside between updates leaves at the next one.
  Actor* c = actor("c", hero, {50, 50, 50});
  update(z);
  scene->detachChild(c);
  update(z);
  EXPECT_EQ(heard(), "in:zone out:zone ");

  // The zone's counter is expected to drop by exactly one once the update in which the handler
  // detaches the zone has finished.
  const int32_t zones = zoneIC;
  actor("d", hero, {50, 50, 50});
  ear->react = [&](eMsg*) { place->detachChild(z); };
  update(z);
  EXPECT_EQ(zoneIC, zones - 1) << "the zone went once its update ended";
}

TEST_F(ZoneTest, ArchivesKeepShapesTablesCollidersAndWhoIsInside) {
  eBoxZone* box = boxZone("box", {{-1, -2, -3}, {4, 5, 6}});
  static_cast<eALZoneSensor*>(box->getALBox())->_colliderName = "Door";
  box->addEnterAction(eAction(ear, eString("once"), nullptr, 2, true));
  eSphereZone* sphere = zone(new eSphereZone, "sphere");
  sphere->_centre = ePoint3(1, 2, 3);
  sphere->_radius = 4;
  eCylinderZone* cylinder = zone(new eCylinderZone, "cylinder");
  cylinder->_centre = ePoint3(5, 6, 7);
  cylinder->_height = 8;
  cylinder->_radius = 9;
  for (eZone* z : {static_cast<eZone*>(box), static_cast<eZone*>(sphere), static_cast<eZone*>(cylinder)}) update(z);
  eRef<Namespace> door = new Namespace(eString("Door"));
  Actor* a = actor("a", door, {0, 0, 0});
  EXPECT_EQ(names(box->getALBox()->_overlaps), "a ");
  update(box);
  eRef<Actor> lonely = new Actor(eString("lonely"), nullptr);
  // Adds an inside entry for an actor outside the scene, which the archive cannot resolve; after
  // loading, that entry is expected to hold null.
  box->_inside.push_back({lonely.get(), 0});
  ASSERT_EQ(box->_inside.size(), 2u);
  ASSERT_EQ(box->_inside[0].actor.get(), a);

  const ArchiveBytes bytes = saved(scene);
  // Loading changes the current scene, so it is saved here and restored after the copy is gone.
  eScene* before = eScene::getCurrent();
  {
    eRef<eScene> copy = loadedRef<eScene>(bytes);
    ASSERT_TRUE(copy);
    eTransform* copyPlace = eKindCast<eTransform>(copy->findChild(eString("place")));
    ASSERT_TRUE(copyPlace);
    eBoxZone* b = eKindCast<eBoxZone>(copyPlace->findChild(eString("box")));
    eSphereZone* s = eKindCast<eSphereZone>(copyPlace->findChild(eString("sphere")));
    eCylinderZone* c = eKindCast<eCylinderZone>(copyPlace->findChild(eString("cylinder")));
    ASSERT_TRUE(b && s && c);
    EXPECT_EQ(b->_box.min, ePoint3(-1, -2, -3));
    EXPECT_EQ(b->_box.max, ePoint3(4, 5, 6));
    EXPECT_EQ(s->_centre, ePoint3(1, 2, 3));
    EXPECT_EQ(s->_radius, 4);
    EXPECT_EQ(c->_centre, ePoint3(5, 6, 7));
    EXPECT_EQ(c->_height, 8);
    EXPECT_EQ(c->_radius, 9);
    EXPECT_STREQ(b->colliderName().c_str(), "Door");
    EXPECT_STREQ(s->colliderName().c_str(), "Hero");
    ASSERT_EQ(b->_enterActions._actions.count, 2);
    const eAction& once = b->_enterActions._actions[1];
    EXPECT_STREQ(once._message.c_str(), "once");
    EXPECT_TRUE(once._once);
    EXPECT_EQ(once._delay, 2);
    EXPECT_EQ(once._target.get(), copy->findChild(eString("ear")));
    EXPECT_EQ(b->_leaveActions._actions.count, 1);
    ASSERT_EQ(b->_inside.size(), 2u);
    EXPECT_EQ(b->_inside[0].actor.get(), copy->findChild(eString("a")));
    EXPECT_EQ(b->_inside[0].seen, 1);
    EXPECT_EQ(b->_inside[1].actor.get(), nullptr) << "an actor only the list named is gone";
    for (eZone* z : {static_cast<eZone*>(b), static_cast<eZone*>(s), static_cast<eZone*>(c)})
      EXPECT_TRUE(z->hasFlag(NF_WORLD_CHANGED)) << "refitted at the next update";
    // Refitted once, though the parent reports no change.
    for (const float x : {1000.0f, 2000.0f}) {
      // The first update refits from the loaded flag (box min -1 plus 1000 gives 999). The second,
      // at 2000 with no reported change, keeps 999.
      copyPlace->_world.position = ePoint3(x, 0, 0);
      b->update(nullptr, 1, 0, &copyPlace->_world, false);
      EXPECT_EQ(b->getALBox()->getMin().x, 999) << x;
    }
  }
  eScene::setCurrent(before);

  // Sensors stored before version 117 carry no collider name.
  eRef<eALZoneSensor> sensor = new eALZoneSensor;
  sensor->_colliderName = "Door";
  EXPECT_STREQ(loadedRef<eALZoneSensor>(saved(sensor, 116))->_colliderName.c_str(), "Hero");
  EXPECT_STREQ(loadedRef<eALZoneSensor>(saved(sensor, 117))->_colliderName.c_str(), "Door");
}

// A zone's stored sensor names the hero it lists; the hero's ENTRY box
// holds an index above the allocator's mark, which is also the next free
// one. The zone the reader makes must take no index of its own then.
TEST_F(ZoneTest, ZonesLoadAheadOfTheBoxesTheirSensorsList) {
  boxZone();
  Actor* a = new Actor(eString("a"), scene);
  a->_script = hero;
  eRef<AxisListEntryRequest> request = new AxisListEntryRequest;
  request->_node = a;
  const float bounds[6] = {10, 10, 10, 20, 20, 20};
  std::copy(bounds, bounds + 6, request->_bounds);
  mgr()._requests.append(request);
  mgr().processRequests();
  ASSERT_EQ(a->getALBox()->_kind, eALBox::ENTRY);
  eBoxZone* z = static_cast<eBoxZone*>(place->childAt(0));
  update(z);
  ASSERT_EQ(names(z->getALBox()->_overlaps), "a ");

  const ArchiveBytes bytes = saved(scene);
  eScene* before = eScene::getCurrent();
  {
    eRef<eScene> copy = loadedRef<eScene>(bytes);
    ASSERT_TRUE(copy);
    eNode* copyZone = static_cast<eGroup*>(copy->findChild(eString("place")))->childAt(0);
    // Both indices must match the originals; otherwise the zone's list would refer to the wrong
    // boxes.
    EXPECT_EQ(copyZone->getALBox()->_index, z->getALBox()->_index);
    EXPECT_EQ(copy->findChild(eString("a"))->getALBox()->_index, a->getALBox()->_index);
    EXPECT_EQ(checkBroadPhase(copy->_collisionMgr), "");
  }
  eScene::setCurrent(before);
}

TEST_F(ZoneTest, CopiesTakeShapeTablesAndColliderButNobodyInside) {
  eCylinderZone* z = zone(new eCylinderZone, "cylinder");
  z->_centre = ePoint3(1, 2, 3);
  z->_height = 4;
  z->_radius = 5;
  static_cast<eALZoneSensor*>(z->getALBox())->_colliderName = "Door";
  z->_inside.push_back({actor("a", hero, {0, 0, 0}), 1});
  eCloner cloner(1);
  // The clone keeps the shape, collider name and both tables. Its box points back at the clone,
  // its inside list starts empty, and action targets map to the cloner's copy of ear.
  eRef<eCylinderZone> copy = cloner.cloneAs(z);
  EXPECT_EQ(copy->_centre, ePoint3(1, 2, 3));
  EXPECT_EQ(copy->_height, 4);
  EXPECT_EQ(copy->_radius, 5);
  EXPECT_STREQ(copy->colliderName().c_str(), "Door");
  EXPECT_EQ(copy->getALBox()->_node, copy.get());
  EXPECT_TRUE(copy->_inside.empty());
  ASSERT_EQ(copy->_enterActions._actions.count, 1);
  EXPECT_EQ(copy->_enterActions._actions[0]._target.get(), cloner.clone(ear)) << "actions are copied with the pass";
  EXPECT_EQ(copy->_leaveActions._actions.count, 1);
}

// Rebuilding must find overlaps with boxes both below and above the sensor's table index. An
// actor's own list names the other actor but never the sensor.
TEST_F(ZoneTest, RebuiltListsHoldActorsBeforeAndAfterTheSensorInTheTable) {
  Actor* early = actor("early", hero, {0, 0, 0});
  eBoxZone* z = boxZone("zone", {{-100, -100, -100}, {100, 100, 100}});
  update(z);
  Actor* late = actor("late", hero, {1, 0, 0});
  ASSERT_LT(early->getALBox()->_index, z->getALBox()->_index);
  ASSERT_GT(late->getALBox()->_index, z->getALBox()->_index);
  scene->rebuildOverlapLists();
  EXPECT_EQ(names(z->getALBox()->_overlaps), "early late ");
  EXPECT_EQ(names(early->getALBox()->_overlaps), "late ") << "the other actor, not the sensor";
}

using ZoneDeathTest = ZoneTest;

TEST_F(ZoneDeathTest, ASensorStoringCollidersIsFatal) {
  eRef<eALZoneSensor> sensor = new eALZoneSensor;
  ArchiveBytes bytes = saved(sensor, 116);
  // The archive is little-endian, so setting the lowest byte of the final int32 makes the count 1.
  bytes[bytes.size() - 4] = 1;  // the collider count ends the record
  EXPECT_EXIT(
      {
        prepareToDie();
        loaded(bytes);
      },
      ::testing::ExitedWithCode(1),
      "Error\\[Zone.cpp\\([0-9]+\\)\\]: <memory image>: eALZoneSensor: nonzero number of colliders in stream\\.\n");
}

}  // namespace
