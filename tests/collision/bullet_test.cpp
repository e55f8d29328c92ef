// BULLET boxes taking over their owner's relations, and the requests that
// make BULLET and ENTRY boxes after a level is loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/lang/Cloner.h"
#include "tests/support/archive_bytes.h"
#include "tests/collision/collision_fixture.h"

namespace {

// Builds an axis-aligned cube from its low corner: min is (x, y, 0) and max is (x + size, y +
// size, size). For example, cube(1, 0.5f) spans x 1..3, y 0.5..2.5 and z 0..2, which overlaps the
// default cube(0) spanning 0..2 on every axis.
eBox3 cube(float x, float y = 0, float size = 2) { return {{x, y, 0}, {x + size, y + size, size}}; }

// Sorted so that a comparison with an expected list does not depend on the order in which overlaps
// were recorded.
std::vector<std::string> names(const TArray<eNode*>& nodes) {
  std::vector<std::string> out;
  for (eNode* n : nodes) out.push_back(eNode::nodeName(n));
  std::sort(out.begin(), out.end());
  return out;
}

// An INTERACTIVE owner overlapping a STATIC and an INTERACTIVE box and an
// ENTRY box; a far STATIC box; a thrown node whose BULLET box waits outside.
class BulletTest : public CollisionTest {
 protected:
  // ownerFirst: the owner's index is below the bullet's (else above, as
  // requests make it).
  void build(bool ownerFirst) {
    if (ownerFirst) owner = boxOfKind(node("owner"), eALBox::INTERACTIVE, cube(0));
    // The static and mover cubes both overlap the owner's 0..2 cube. The mover spans x -1.2..0.8,
    // so it misses the ENTRY box, which starts at x 1.5.
    boxOfKind(node("static"), eALBox::STATIC, cube(1, 0.5f));
    boxOfKind(node("mover"), eALBox::INTERACTIVE, cube(-1.2f, 1));
    boxOfKind(node("far"), eALBox::STATIC, cube(40));
    thrown = new eGroup(eString("thrown"), nullptr);
    const float bounds[6] = {100, 100, 100, 101, 101, 101};
    eCollisionMgr::createBulletBox(thrown, bounds);
    bullet = thrown->getALBox();
    if (!ownerFirst) owner = boxOfKind(node("owner"), eALBox::INTERACTIVE, cube(0));
    entry = boxOfKind(node("entry"), eALBox::ENTRY, cube(1.5f, 1.5f));
    otherBullet = boxOfKind(node("other bullet"), eALBox::BULLET, cube(50));
  }
  eGroup* node(const char* name) { return new eGroup(eString(name), scene); }
  // Walks the whole table, skipping empty slots and boxes without a node. It returns nullptr when
  // no box carries that name.
  eALBox* boxNamed(const char* name) {
    for (eALBox* box : mgr()._boxes)
      if (box && box->_node && box->_node->_name == name) return box;
    return nullptr;
  }
  // The owner is set only around the attach and cleared right after, so that a later attach does
  // not reuse it.
  void enter() {
    mgr().setBulletOwner(owner);
    scene->attachChild(thrown, -1);
    mgr().setBulletOwner(nullptr);
  }

  eALBox* owner = nullptr;
  eALBox* entry = nullptr;
  eALBox* bullet = nullptr;
  eALBox* otherBullet = nullptr;
  eRef<eGroup> thrown;
};

TEST_F(BulletTest, EnteringTakesOverTheOwnersRelationsAndLeavingKeepsTheIndex) {
  for (bool ownerFirst : {true, false}) {
    SCOPED_TRACE(ownerFirst ? "owner of lower index" : "owner of higher index");
    scene = new eScene;
    build(ownerFirst);
    // Recorded before entering, so the test can check that entering, leaving and entering again
    // all keep the same slot.
    const int32_t index = bullet->_index;
    ASSERT_GE(index, 0) << "a BULLET box gets its index at once";
    EXPECT_FALSE(bullet->isRegistered());
    EXPECT_EQ(mgr()._boxes[index], bullet);
    EXPECT_EQ(mgr()._axes[0].findBox(index), nullptr) << "not in the lists before it enters";
    EXPECT_EQ(ownerFirst, owner->_index < index);
    // These are the owner's partners before the bullet enters. The ENTRY box overlaps the owner
    // too, but it does not appear in this list.
    ASSERT_EQ(names(owner->_overlaps), (std::vector<std::string>{"mover", "static"}));
    owner->setTouching(boxNamed("static")->_node, true);

    enter();
    ASSERT_TRUE(bullet->isRegistered());
    EXPECT_EQ(bullet->_index, index);
    EXPECT_EQ(names(bullet->_overlaps), (std::vector<std::string>{"mover", "static"}));
    EXPECT_EQ(names(entry->_overlaps), (std::vector<std::string>{"owner", "static", "thrown"}));
    EXPECT_EQ(otherBullet->_overlaps.count, 0);
    // The bullet starts on exactly the owner's bounds, so the pair has full overlap on every axis
    // but no TOUCHING bit.
    EXPECT_EQ(eALBox::getPairBits(owner, bullet), eALBox::OVERLAP_ALL) << "full overlap, not touching";
    // Every other occupied slot must have the same pair bits with the bullet as with the owner.
    // This includes the far box and the other BULLET box, where the expected bits are zero.
    for (eALBox* other : mgr()._boxes) {
      if (!other || other == owner || other == bullet) continue;
      EXPECT_EQ(eALBox::getPairBits(bullet, other), eALBox::getPairBits(owner, other)) << eNode::nodeName(other->_node);
    }
    EXPECT_TRUE(eALBox::isTouching(bullet, boxNamed("static"))) << "touching comes along";
    // On each axis the bullet's endpoints carry the owner's values but enclose the owner's
    // endpoints in list order. The min endpoint also records the bullet's own index as its owner.
    for (int32_t a = 0; a < 3; ++a) {
      const eAABBInterval& o = owner->_intervals[a];
      const eAABBInterval& b = bullet->_intervals[a];
      const AxisList& list = mgr()._axes[a];
      EXPECT_EQ(list.placeOf(b.min) + 1, list.placeOf(o.min)) << "just before the owner's min";
      EXPECT_EQ(list.placeOf(o.max) + 1, list.placeOf(b.max)) << "just after the owner's max";
      EXPECT_EQ(b.min.value, o.min.value);
      EXPECT_EQ(b.max.value, o.max.value);
      EXPECT_EQ(b.min.owner, index);
    }
    EXPECT_EQ(checkBroadPhase(mgr(), bullet, owner), "");

    // It moves like any box: past the far box, then back.
    bullet->setCentre(ePoint3(41, 1, 1));
    // With its centre at (41, 1, 1) and side 2, the box spans x 40..42, y 0..2 and z 0..2. That is
    // exactly the far cube(40), and nothing else.
    EXPECT_EQ(names(bullet->_overlaps), (std::vector<std::string>{"far"}));
    EXPECT_EQ(checkBroadPhase(mgr()), "");
    bullet->setBox(ePoint3(0.4f, 0.4f, 0.4f), ePoint3(1.4f, 1.4f, 1.4f));
    EXPECT_EQ(checkBroadPhase(mgr()), "");
    // The box now spans 0.4..1.4 on all axes, which meets the mover (x -1.2..0.8, y 1..3), the
    // static box and the owner. The owner is listed now that the bullet has moved as a box of its
    // own.
    ASSERT_EQ(names(bullet->_overlaps), (std::vector<std::string>{"mover", "owner", "static"}));

    // Leaving ends only the BULLET and ENTRY overlaps; the index stays.
    bullet->setBox(ePoint3(1.6f, 1.6f, 0.4f), ePoint3(2.6f, 2.6f, 1.4f));
    // The box spans x and y 1.6..2.6 and z 0.4..1.4. That reaches into the ENTRY box (1.5..3.5),
    // which lists it as "thrown", while the bullet's own list names only the owner and the static
    // box.
    ASSERT_EQ(names(entry->_overlaps), (std::vector<std::string>{"owner", "static", "thrown"}));
    ASSERT_EQ(names(bullet->_overlaps), (std::vector<std::string>{"owner", "static"}));
    // Detaching unregisters the box and clears its overlaps on both sides, but the table slot and
    // the index are kept.
    scene->detachChild(thrown);
    EXPECT_FALSE(bullet->isRegistered());
    EXPECT_EQ(bullet->_index, index);
    EXPECT_EQ(mgr()._boxes[index], bullet);
    EXPECT_EQ(bullet->_overlaps.count, 0);
    EXPECT_EQ(names(entry->_overlaps), (std::vector<std::string>{"owner", "static"}));
    EXPECT_EQ(eALBox::getPairBits(bullet, entry), 0);
    // Two coordinates for each of the five boxes still in the axis-0 list.
    EXPECT_EQ(mgr()._axes[0].countCoords(), 2 * 5);

    // And it enters again around the owner.
    enter();
    EXPECT_EQ(bullet->_index, index);
    EXPECT_EQ(checkBroadPhase(mgr(), bullet, owner), "");
  }
}

TEST_F(BulletTest, BulletsListEachOtherAndAClonedBulletGetsAnIndexOfItsOwn) {
  build(false);
  enter();
  // A second thrown object, a copy of the first, enters around the same owner.
  eCloner cloner(1);
  eRef<eGroup> copy = static_cast<eGroup*>(cloner.clone(thrown.get()));
  copy->setName(eString("copy"));
  eALBox* second = copy->getALBox();
  ASSERT_EQ(second->_kind, eALBox::BULLET);
  EXPECT_EQ(second->_index, -1);
  mgr().setBulletOwner(owner);
  scene->attachChild(copy, -1);
  mgr().setBulletOwner(nullptr);
  EXPECT_GT(second->_index, entry->_index);
  // Both bullets took the same owner's bounds, so they fully overlap each other and each lists the
  // other.
  EXPECT_EQ(eALBox::getPairBits(bullet, second), eALBox::OVERLAP_ALL);
  EXPECT_EQ(names(second->_overlaps), (std::vector<std::string>{"mover", "static", "thrown"}));
  EXPECT_EQ(names(bullet->_overlaps), (std::vector<std::string>{"copy", "mover", "static"}));
  // The two side-2 boxes now span 29..31 and 29.5..31.5. They overlap only each other.
  second->setCentre(ePoint3(30, 30, 30));
  bullet->setCentre(ePoint3(30.5f, 30.5f, 30.5f));
  EXPECT_EQ(checkBroadPhase(mgr()), "");
  EXPECT_EQ(names(bullet->_overlaps), (std::vector<std::string>{"copy"}));
  // Destroying a box in the scene ends its overlaps and frees its slot; a
  // bullet owner that dies is no longer the owner.
  const int32_t index = second->_index;
  // Making the copy's box the bullet owner lets the test check that destroying it clears the
  // manager's owner pointer.
  mgr().setBulletOwner(second);
  // Dropping the box empties its slot, clears the owner pointer and removes the pair from the
  // other bullet's list.
  copy->setALBox(nullptr);
  EXPECT_EQ(mgr()._boxes[index], nullptr);
  EXPECT_EQ(mgr()._bulletOwner, nullptr);
  EXPECT_EQ(bullet->_overlaps.count, 0);
  EXPECT_EQ(checkBroadPhase(mgr()), "");
}

TEST_F(CollisionTest, ABulletBoxOutOfTheSceneFreesTheSlotOfItsOwnTable) {
  eRef<eGroup> thrown = new eGroup(eString("thrown"), nullptr);
  const float bounds[6] = {0, 0, 0, 1, 1, 1};
  eCollisionMgr::createBulletBox(thrown, bounds);
  // The box takes its slot in the table of the scene that is current when it is created, before
  // any scene holds the node.
  const int32_t index = thrown->getALBox()->_index;
  ASSERT_EQ(mgr()._boxes[index], thrown->getALBox());
  {
    eRef<eScene> other = new eScene;  // current now
    boxAt(new eGroup(eString("there"), other), 0);
    boxAt(new eGroup(eString("also there"), other), 0);
    ASSERT_GT(other->_collisionMgr._boxes.count, index);
    // Releasing the last reference destroys the node and its box. The box frees the slot in the
    // table that indexed it, not the current scene's table.
    thrown = nullptr;
    EXPECT_EQ(mgr()._boxes[index], nullptr);
    EXPECT_NE(other->_collisionMgr._boxes[index], nullptr);
  }
  // Makes the fixture's scene current again for the checks after the test.
  eScene::setCurrent(scene);
}

// Indexed by one scene's table, the box enters another scene: the first
// table must not keep it (its manager would reach the dead box later).
TEST_F(CollisionTest, ABulletBoxEnteringAnotherSceneLeavesTheSlotOfItsFirstTable) {
  eRef<eGroup> thrown = new eGroup(eString("thrown"), nullptr);
  const float bounds[6] = {0, 0, 0, 1, 1, 1};
  eCollisionMgr::createBulletBox(thrown, bounds);
  eALBox* bullet = thrown->getALBox();
  const int32_t index = bullet->_index;
  ASSERT_EQ(mgr()._boxes[index], bullet);
  {
    eRef<eScene> other = new eScene;  // current now
    eALBox* owner = boxAt(new eGroup(eString("hand"), other), 0);
    other->_collisionMgr.setBulletOwner(owner);
    other->attachChild(thrown, -1);
    other->_collisionMgr.setBulletOwner(nullptr);
    // Entering the other scene clears both the slot and its row in the first table. The box is
    // then indexed by the other scene's table.
    EXPECT_EQ(mgr()._boxes[index], nullptr);
    EXPECT_EQ(mgr()._rows[index].bytes, nullptr);
    EXPECT_EQ(other->_collisionMgr._boxes[bullet->_index], bullet);
    EXPECT_EQ(eALBox::getPairBits(owner, bullet), eALBox::OVERLAP_ALL);
    other->detachChild(thrown);
    thrown = nullptr;  // the box dies with its node
  }
  // Replacing the fixture's scene destroys the first manager after the box is gone, which must not
  // touch the box.
  scene = new eScene;  // the first table's manager goes
}

TEST(BulletDeathTest, EnteringNeedsARegisteredOwner) {
  auto attempt = [](bool withOwner) {
    eRef<eScene> scene = new eScene;
    eGroup* owner = new eGroup(eString("hand"), nullptr);
    // The owner box is removed from its manager right away. So even when it is set as bullet owner
    // (withOwner), it is not registered, and both attempts must exit with code 1 and the same
    // message.
    eALBox* ownerBox = boxAt(owner, 0);
    ownerBox->removeFromManager();
    eRef<eGroup> thrown = new eGroup(eString("stone"), nullptr);
    const float bounds[6] = {0, 0, 0, 1, 1, 1};
    eCollisionMgr::createBulletBox(thrown, bounds);
    if (withOwner) scene->_collisionMgr.setBulletOwner(ownerBox);
    scene->attachChild(thrown, -1);
  };
  EXPECT_EXIT(attempt(false), ::testing::ExitedWithCode(1),
              "eALBox::addBullet\\(\\): stone enters the scene without a registered bullet owner\\.");
  EXPECT_EXIT(attempt(true), ::testing::ExitedWithCode(1),
              "eALBox::addBullet\\(\\): stone enters the scene without a registered bullet owner\\.");
}

TEST_F(CollisionTest, RequestsBecomeBulletBoxesThenEntryBoxes) {
  Listener* gadget = new Listener(eString("gadget"), scene);
  eGroup* hero = new eGroup(eString("hero"), scene);
  eALBox* old = boxAt(hero, 0);
  eRef<eGroup> stone = new eGroup(eString("stone"), nullptr);
  eRef<eGroup> bomb = new eGroup(eString("bomb"), nullptr);
  eRef<AxisListEntryRequest> request = new AxisListEntryRequest;
  request->_gadget = gadget;
  request->_node = hero;
  const float bounds[6] = {-1, -2, -3, 1, 2, 3};
  std::copy(bounds, bounds + 6, request->_bounds);
  eRef<eRefMsg> ask = new eRefMsg(eString("create_axis_list_entry"), request.get());
  // The send is answered at once. The BULLET and ENTRY boxes themselves appear only when
  // processRequests runs.
  EXPECT_EQ(gadget->send(&mgr(), ask), 1);
  EXPECT_EQ(gadget->heard, (std::vector<std::string>{"axis_list_entry_created:<unknown>:<unknown>"}))
      << "the manager answers the gadget at once";
  for (eGroup* extra : {stone.get(), bomb.get()}) {
    eRef<eRefMsg> bullet = new eRefMsg(eString("create_albox_bullet"), extra);
    EXPECT_EQ(gadget->send(&mgr(), bullet), 1);
  }
  mgr().setBulletOwner(old);

  mgr().processRequests();
  eALBox* stoneBox = stone->getALBox();
  eALBox* bombBox = bomb->getALBox();
  eALBox* heroBox = hero->getALBox();
  ASSERT_TRUE(stoneBox && bombBox && heroBox);
  EXPECT_EQ(stoneBox->_kind, eALBox::BULLET);
  EXPECT_EQ(bombBox->_kind, eALBox::BULLET);
  // Requested BULLET boxes get a slot and their bounds, but stay out of the axis lists until they
  // enter a scene.
  EXPECT_FALSE(stoneBox->isRegistered());
  EXPECT_EQ(stoneBox->getMax(), ePoint3(1, 2, 3));
  EXPECT_EQ(heroBox->_kind, eALBox::ENTRY);
  EXPECT_TRUE(heroBox->isRegistered());
  EXPECT_EQ(heroBox->getMin(), ePoint3(-1, -2, -3));
  // Although the entry request was sent first, the bullet boxes end up with lower indices than the
  // hero's new ENTRY box.
  EXPECT_LT(stoneBox->_index, bombBox->_index);
  EXPECT_LT(bombBox->_index, heroBox->_index);
  EXPECT_EQ(mgr()._requests.count, 0);
  EXPECT_EQ(mgr()._bulletOwner, nullptr);
  // Only the hero's ENTRY box is listed, giving two coordinates on axis 0. The old box was
  // replaced, and the bullet boxes are not registered.
  EXPECT_EQ(mgr()._axes[0].countCoords(), 2) << "the hero's old box left the lists";

  // Asked again: no second ENTRY box, no second BULLET box.
  EXPECT_EQ(gadget->send(&mgr(), ask), 1);
  eRef<eRefMsg> again = new eRefMsg(eString("create_albox_bullet"), stone.get());
  EXPECT_EQ(gadget->send(&mgr(), again), 1);
  mgr().processRequests();
  EXPECT_EQ(hero->getALBox(), heroBox);
  EXPECT_EQ(stone->getALBox(), stoneBox);
  // The table has not grown past the hero's box, so repeating the requests used no new slot.
  EXPECT_EQ(mgr()._boxes.count, heroBox->_index + 1);
}

TEST_F(CollisionTest, PairListingNamesBulletAndEntryPartnersOfLowerIndex) {
  boxAt(new eGroup(eString("ground"), scene), 0, 10);
  boxOfKind(new eGroup(eString("door"), scene), eALBox::ENTRY, {{0, 0, 0}, {1, 5, 1}});
  // The ground box made first holds slot 0, so the door lands in slot 1.
  eALBox* door = mgr()._boxes[1];
  eRef<eGroup> stone = new eGroup(eString("stone"), nullptr);
  boxOfKind(stone, eALBox::BULLET, {{0, 0, 0}, {1, 1, 1}});
  mgr().setBulletOwner(door);
  scene->attachChild(stone, -1);
  boxOfKind(new eGroup(eString("gate"), scene), eALBox::ENTRY, {{5, 5, 5}, {6, 6, 6}});
  eALBox* hero = boxOfKind(new eGroup(eString("hero"), scene), eALBox::INTERACTIVE, {{0.5f, 0.5f, 0.5f}, {2, 2, 2}});
  hero->setBounds(0.5f, 0.5f, 2, 2, 2, 3);
  // std::clog's buffer is swapped for a string buffer to capture dumpPairs, then restored so that
  // later output goes back to the log.
  std::ostringstream log;
  std::streambuf* saved = std::clog.rdbuf(log.rdbuf());
  hero->dumpPairs();
  std::clog.rdbuf(saved);
  // The listing names the door, stone and gate, each with its index, but not the ground box in
  // slot 0. The gate is listed with no bits at all.
  EXPECT_EQ(log.str(),
            "door[1] : eALBox::OVERLAP_X eALBox::OVERLAP_Y  | stone[2] : eALBox::OVERLAP_X eALBox::OVERLAP_Y  | "
            "gate[3] :  | \n");
  // Each set bit's name is followed by a space. TOUCHING adds no name of its own.
  EXPECT_EQ(eALBox::describeOverlapBits(eALBox::OVERLAP_ALL | eALBox::TOUCHING),
            "eALBox::OVERLAP_X eALBox::OVERLAP_Y eALBox::OVERLAP_Z eALBox::OVERLAP_ALL ");
  EXPECT_EQ(eALBox::describeOverlapBits(eALBox::OVERLAP_Z), "eALBox::OVERLAP_Z ");
}

}  // namespace

namespace {

// A scene whose requests made an ENTRY box and a BULLET box that entered
// around it: the boxes hold indices above the allocator's mark.
eRef<eScene> sceneWithRequestBoxes() {
  eRef<eScene> scene = new eScene;
  eGroup* hero = new eGroup(eString("hero"), scene);
  boxAt(new eGroup(eString("wall"), scene), 0.5f, 2);
  boxAt(new eGroup(eString("floor"), scene), -5, 10);
  eRef<AxisListEntryRequest> request = new AxisListEntryRequest;
  request->_node = hero;
  const float bounds[6] = {-1, -1, -1, 1, 1, 1};
  std::copy(bounds, bounds + 6, request->_bounds);
  eRef<eGroup> stone = new eGroup(eString("stone"), nullptr);
  // The stone rides on the entry request as an extra node, so one request makes both the hero's
  // ENTRY box and the stone's BULLET box.
  request->_extraNodes.append(stone);
  eCollisionMgr& mgr = scene->_collisionMgr;
  // Appended straight to the queue, with no gadget to answer.
  mgr._requests.append(request);
  mgr.processRequests();
  // The hero's new ENTRY box becomes the owner the stone enters around.
  mgr.setBulletOwner(hero->getALBox());
  scene->attachChild(stone, -1);
  mgr.setBulletOwner(nullptr);
  return scene;
}

TEST_F(CollisionTest, ScenesWithRequestBoxesLoadBack) {
  eRef<eScene> original = sceneWithRequestBoxes();
  const eCollisionMgr& before = original->_collisionMgr;
  // Four boxes: wall, floor, and the two made by the request.
  ASSERT_EQ(before._boxes.count, 4);
  ASSERT_GT(before._boxes[3]->_overlaps.count, 0);
  eRef<eScene> back = eKindCast<eScene>(loaded(saved(original)));
  ASSERT_TRUE(back);
  eCollisionMgr& mgr = back->_collisionMgr;
  ASSERT_EQ(mgr._boxes.count, 4);
  // Each slot must come back holding the same node's box, and every pair j < i must keep its bits.
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(mgr._boxes[i]);
    EXPECT_EQ(std::string(mgr._boxes[i]->_node->_name.c_str()), before._boxes[i]->_node->_name.c_str());
    for (int32_t j = 0; j < i; ++j)
      EXPECT_EQ(eALBox::getPairBits(mgr._boxes[i], mgr._boxes[j]), eALBox::getPairBits(before._boxes[i], before._boxes[j]));
  }
  EXPECT_EQ(checkBroadPhase(mgr), "");
  // New boxes take fresh indices.
  EXPECT_EQ(boxAt(new eGroup(eString("late"), back), 30)->_index, 4);
  // Loading and building scenes can change the current scene, so the fixture's scene is made
  // current again.
  eScene::setCurrent(scene);
}

TEST(CollisionArchiveDeathTest, AnIndexTakenTwiceIsRefused) {
  // Giving box b the same index as box a (slot 0) makes loading stop with exit code 1 and name the
  // index that was taken twice.
  EXPECT_EXIT(
      {
        eRef<eScene> scene = new eScene;
        eALBox* a = boxAt(new eGroup(eString("a"), scene), 0);
        boxAt(new eGroup(eString("b"), scene), 5)->_index = a->_index;
        loaded(saved(scene));
      },
      ::testing::ExitedWithCode(1), "<memory image>: collision box index 0 taken twice\\.");
}

}  // namespace
