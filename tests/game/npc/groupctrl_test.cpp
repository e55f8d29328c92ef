// Group control: members join their path finder's map at their first
// update, ask about each other's states, pick leaders and share semaphores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/Animate.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/npc/GroupManager.h"
#include "scene/MsgArgs.h"
#include "tests/game/npc/pathfinder_fixture.h"

namespace {

// An actor that notes the leaders it is sent.
class LeaderNotingActor : public Actor {
 public:
  LeaderNotingActor(const eString& name, eGroup* parent) : Actor(name, parent) {}
  int32_t handleMessage(eMsg* message) override {
    if (message->is("setLeader")) leaders.push_back(refMsgObject(message));
    return Actor::handleMessage(message);
  }
  std::vector<eObject*> leaders;
};

std::string groupScript(const char* name, const char* state) {
  return std::string("?actor ") + name + " {\n  gadget ePathFinder pf\n  gadget eGroupCtrl group\n  default state " +
         state + " { }\n}\n";
}

eGroupCtrl* groupOf(Actor* actor) { return static_cast<eGroupCtrl*>(actor->findGadget(&eGroupCtrl::typeInfo)); }

bool groupStatus(Actor* actor, const char* name, const char* argument) {
  eRef<eString2> text = new eString2(eString(argument));
  return groupOf(actor)->status(eString(name), text.get());
}

int32_t sendToGroup(Actor* actor, const char* name, const char* argument) {
  eRef<eString2> text = new eString2(eString(argument));
  eRef<eRefMsg> m = new eRefMsg(eString(name), text.get());
  return eGroupCtrl::dispatcher(groupOf(actor), m.get());
}

}  // namespace

class GroupCtrlTest : public PathFinderSceneTest {
 protected:
  void updateAll() {
    for (Actor* actor : begun) groupOf(actor)->update(animate);
  }
  eAnimate animate;
};

TEST_F(GroupCtrlTest, MembersJoinAtTheirFirstUpdateAndAnswerForEachOther) {
  LeaderNotingActor* a = makeNpc<LeaderNotingActor>("a", groupScript("Guard", "Walk"));
  LeaderNotingActor* b = makeNpc<LeaderNotingActor>("b", groupScript("Sleeper", "Idle"));
  EXPECT_FALSE(groupStatus(b, "anyGet", "Walk")) << "not joined before the first update";
  updateAll();
  updateAll();
  ASSERT_EQ(2, map->getGroupManager().memberCount());
  EXPECT_EQ(a, map->getGroupManager().memberAt(0));
  for (Actor* asking : {static_cast<Actor*>(a), static_cast<Actor*>(b)}) {
    EXPECT_TRUE(groupStatus(asking, "anyGet", "Walk"));
    EXPECT_TRUE(groupStatus(asking, "anyGet", "Idle"));
    EXPECT_FALSE(groupStatus(asking, "anyGet", "Run"));
  }
  EXPECT_TRUE(groupStatus(a, "meGet", "Walk"));
  EXPECT_FALSE(groupStatus(b, "meGet", "Walk"));

  // The first member in the state becomes the asker's leader; the answer is false.
  EXPECT_FALSE(groupStatus(b, "setLeaderByState", "Walk"));
  ASSERT_EQ(1u, b->leaders.size());
  EXPECT_EQ(a, b->leaders[0]);
  EXPECT_FALSE(groupStatus(b, "setLeaderByState", "Run"));
  EXPECT_EQ(1u, b->leaders.size()) << "nobody in the state: nothing sent";
  EXPECT_TRUE(a->leaders.empty());

  // Names compare whole and case-sensitively.
  EXPECT_TRUE(groupStatus(a, "getMyName", "a"));
  EXPECT_FALSE(groupStatus(a, "getMyName", "A"));
  EXPECT_FALSE(groupStatus(a, "getMyName", "ab"));

  // Semaphores are the map's: set by one, read by the other in the same tick;
  // the messages stay unhandled for the state's other listeners.
  EXPECT_EQ(-1, sendToGroup(a, "setSemaphoreT", "x"));
  EXPECT_TRUE(groupStatus(b, "checkSemaphore", "x"));
  EXPECT_EQ(-1, sendToGroup(b, "setSemaphoreF", "x"));
  EXPECT_FALSE(groupStatus(a, "checkSemaphore", "x"));
  EXPECT_DEATH(groupStatus(a, "checkSemaphore", "never"),
               "Try to get semaphore never state, but semaphore is not defined !");

  // An ended member is gone from the group.
  a->end();
  begun.erase(begun.begin());
  EXPECT_FALSE(groupStatus(b, "anyGet", "Walk"));
  EXPECT_EQ(1, map->getGroupManager().memberCount());
}

TEST_F(GroupCtrlTest, WithoutAPathFinderStatusesAreFalseAndTheFirstUpdateIsFatal) {
  Actor* lone = makeNpc("lone", "?actor Lone {\n  gadget eGroupCtrl group\n  default state Idle { }\n}\n");
  EXPECT_EQ(nullptr, groupOf(lone)->getPathFinder());
  for (const char* status : {"meGet", "anyGet", "setLeaderByState", "checkSemaphore", "getMyName"})
    EXPECT_FALSE(groupStatus(lone, status, "Idle")) << status;
  EXPECT_STREQ("GroupCtrl", groupOf(lone)->getClassLabel());
  EXPECT_DEATH(updateAll(), "no path finder for the group of actor lone");
  EXPECT_DEATH(groupStatus(lone, "unknown", "x"), "Undefined status unknown");
}
