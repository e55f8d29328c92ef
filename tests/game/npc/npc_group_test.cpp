// The group registry of a map: members once each, held weakly; named
// semaphores; the member list in the map's record.
#include <gtest/gtest.h>

#include "game/npc/GroupManager.h"
#include "game/npc/NPCMap.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "tests/support/archive_bytes.h"

TEST(NpcGroupTest, MembersJoinOnceAndDropOutWhenDestroyed) {
  eRef<eGroupManager> groups = new eGroupManager;
  eRef<Actor> first = new Actor(eString("first"), nullptr);
  eRef<Actor> second = new Actor(eString("second"), nullptr);
  groups->addMember(first.get());
  groups->addMember(second.get());
  groups->addMember(first.get());
  ASSERT_EQ(2, groups->memberCount());
  EXPECT_EQ(first.get(), groups->memberAt(0));
  EXPECT_EQ(second.get(), groups->memberAt(1));
  EXPECT_FALSE(groups->isAnyMemberInState("idle"));  // no script: in no state
  EXPECT_EQ(nullptr, groups->findMemberInState("idle"));
  EXPECT_FALSE(eGroupManager::isMemberInState(nullptr, "idle"));

  first = nullptr;  // destroyed: its entry reads null and is never asked
  EXPECT_EQ(nullptr, groups->memberAt(0));
  EXPECT_FALSE(groups->isAnyMemberInState(""));
  EXPECT_EQ(nullptr, groups->findMemberInState(""));

  // The record writes only the living members.
  eRef<eNPCMap> map = new eNPCMap;
  Actor* npc = new Actor(eString("npc"), map.get());
  map->getGroupManager().addMember(npc);
  map->getGroupManager().addMember(second.get());  // not under the map
  second = nullptr;
  eRef<eNPCMap> back = loadedRef<eNPCMap>(saved(map.get()));
  ASSERT_TRUE(back);
  ASSERT_EQ(1, back->getGroupManager().memberCount());
  EXPECT_EQ(back->childAt(0), back->getGroupManager().memberAt(0));
}

TEST(NpcGroupTest, SemaphoresKeepTheirPlaceAndAreNotStored) {
  eRef<eGroupManager> groups = new eGroupManager;
  groups->setSemaphore(eString("a"), true);
  groups->setSemaphore(eString("b"), false);
  groups->setSemaphore(eString("a"), false);
  ASSERT_EQ(2, groups->semaphoreCount());
  EXPECT_STREQ("a", groups->semaphoreName(0).c_str());
  EXPECT_STREQ("b", groups->semaphoreName(1).c_str());
  EXPECT_FALSE(groups->getSemaphore(eString("a")));
  groups->setSemaphore(eString("b"), true);
  EXPECT_TRUE(groups->getSemaphore(eString("b")));

  eRef<eNPCMap> map = new eNPCMap;
  map->getGroupManager().setSemaphore(eString("door"), true);
  eRef<eNPCMap> back = loadedRef<eNPCMap>(saved(map.get()));
  ASSERT_TRUE(back);
  EXPECT_EQ(0, back->getGroupManager().semaphoreCount());
  EXPECT_DEATH(groups->getSemaphore(eString("c")), "Try to get semaphore c state, but semaphore is not defined !");
  EXPECT_DEATH(back->getGroupManager().getSemaphore(eString("door")),
               "Try to get semaphore door state, but semaphore is not defined !");
}

namespace {

// An actor bound to a compiled script and begun, under the scene.
Actor* npcGroupActor(eScene* scene, const char* name, const char* script) {
  Actor* actor = new Actor(eString(name), scene);
  eRef<eRefCounter> compiled = compileScript(script);
  Namespace* bound = eKindCast<Namespace>(compiled.get());
  EXPECT_NE(nullptr, bound) << script;
  actor->bindScript(bound);
  actor->begin();
  actor->reset(nullptr);  // enters the default states
  return actor;
}

}  // namespace

// State queries take the members in the order they joined and match a state
// path in full or as its beginning.
TEST(NpcGroupTest, StateQueriesFindTheFirstMemberOnThePath) {
  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene = new eScene;
  const char* guard = "?actor Guard { default state Walk { default state Fast {} } }\n";
  Actor* sleeper = npcGroupActor(scene.get(), "sleeper", "?actor Sleeper { default state Idle {} }\n");
  Actor* first = npcGroupActor(scene.get(), "first", guard);
  Actor* second = npcGroupActor(scene.get(), "second", guard);
  eRef<eGroupManager> groups = new eGroupManager;
  for (Actor* a : {sleeper, first, second}) groups->addMember(a);
  EXPECT_EQ(first, groups->findMemberInState("Walk"));
  EXPECT_EQ(first, groups->findMemberInState("Walk::Fast"));
  EXPECT_EQ(sleeper, groups->findMemberInState("Idle"));
  EXPECT_FALSE(groups->isAnyMemberInState("Wal"));
  EXPECT_FALSE(groups->isAnyMemberInState("Fast"));
  EXPECT_TRUE(eGroupManager::isMemberInState(second, "Walk"));
  first->end();
  first->detachFromParent();  // destroyed: the next member answers
  EXPECT_EQ(second, groups->findMemberInState("Walk"));
  for (Actor* a : {sleeper, second}) a->end();
  scene = nullptr;
  Cache::clear();
  eScene::setCurrent(previous);
}
