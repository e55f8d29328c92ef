/*
 * Tests how eEventSys queues executables against its clock and how eActionTable sends messages to
 * targets through a scene. The small eExecable types either log a letter into a string the test
 * owns or change the queue from inside their own delivery, so each test reads order, timing,
 * reentrancy and reset from the log. An entry is due at the clock plus its delay and runs only
 * once an update moves the clock past that time. A cancelled entry keeps its place until reached.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/EventSys.h"
#include "scene/Scene.h"

namespace {

// Records what it runs.
struct Mark : eExecable {
  Mark(std::string* log, char name) : log(log), name(name) {}
  void execute(eObject*) override { *log += name; }
  std::string* log;
  char name;
};

TEST(EventSysTest, DueEntriesRunStrictlyBeforeTheClock) {
  eEventSys es;
  std::string log;
  Mark a(&log, 'a');
  es.update(10);
  es.schedule(&a, nullptr, 5);
  es.update(5);  // clock 15 = due: waits
  EXPECT_EQ(log, "");
  es.update(0.5f);
  EXPECT_EQ(log, "a");
  es.schedule(&a, nullptr, 0);
  es.schedule(&a, nullptr, -1);
  EXPECT_EQ(log, "aaa") << "no delay: at once";
  EXPECT_EQ(es.pending(), 0);
}

// All three are due at 1, so the expected order comes from the queue's heap layout, not from the
// scheduling order.
TEST(EventSysTest, EqualDueTimesFollowTheHeap) {
  eEventSys es;
  std::string log;
  Mark a(&log, 'A'), b(&log, 'B'), c(&log, 'C');
  es.schedule(&a, nullptr, 1);
  es.schedule(&b, nullptr, 1);
  es.schedule(&c, nullptr, 1);
  es.update(2);
  EXPECT_EQ(log, "ACB");
}

TEST(EventSysTest, OrdersByDueTime) {
  eEventSys es;
  std::string log;
  Mark m[] = {{&log, '5'}, {&log, '2'}, {&log, '9'}, {&log, '1'}, {&log, '7'}, {&log, '3'}};
  // x.name - '0' turns each digit into its delay, so '7' is due at 7.
  for (Mark& x : m) es.schedule(&x, nullptr, float(x.name - '0'));
  es.update(100);
  EXPECT_EQ(log, "123579");
}

// Schedules another entry with a delay while it runs.
struct Chain : eExecable {
  void execute(eObject*) override {
    ++runs;
    if (runs == 1) es->schedule(this, nullptr, 1);
  }
  eEventSys* es = nullptr;
  int runs = 0;
};

TEST(EventSysTest, EntriesScheduledWhileRunningWaitForALaterUpdate) {
  eEventSys es;
  Chain chain;
  chain.es = &es;
  es.schedule(&chain, nullptr, 1);
  es.update(10);
  EXPECT_EQ(chain.runs, 1);
  es.update(0.5f);
  EXPECT_EQ(chain.runs, 1);
  es.update(1);
  EXPECT_EQ(chain.runs, 2);
}

// Resets the event system from inside a delivered entry.
struct Resetter : eExecable {
  void execute(eObject*) override { es->reset(); }
  eEventSys* es = nullptr;
};

// The resetter runs at 1 and empties queue and clock, so this update up to 5 must not deliver the
// entry due at 2 that it held before.
TEST(EventSysTest, ResetFromInsideAnEntry) {
  eEventSys es;
  std::string log;
  Resetter r;
  r.es = &es;
  Mark later(&log, 'x');
  es.schedule(&r, nullptr, 1);
  es.schedule(&later, nullptr, 2);
  es.update(5);
  EXPECT_EQ(log, "");
  EXPECT_EQ(es.pending(), 0);
  EXPECT_EQ(es.clock(), 0);
}

// Resets the event system from inside a delivered entry, then schedules anew
// (a restart whose enter code waits).
struct Restarter : eExecable {
  void execute(eObject*) override {
    es->reset();
    es->schedule(next, nullptr, 2);
  }
  eEventSys* es = nullptr;
  eExecable* next = nullptr;
};

// After the reset inside this update the clock stays 0, so the fresh entry due at 2 waits through
// 1.5 and runs at 2.5.
TEST(EventSysTest, WhatAResetEntrySchedulesStaysQueued) {
  eEventSys es;
  std::string log;
  Mark fresh(&log, 'f');
  Restarter r;
  r.es = &es;
  r.next = &fresh;
  es.schedule(&r, nullptr, 1);
  es.update(5);
  EXPECT_EQ(es.pending(), 1);
  es.update(1.5f);
  EXPECT_EQ(log, "") << "due at 2";
  es.update(1);
  EXPECT_EQ(log, "f");
}

TEST(EventSysTest, EntriesOfTheDeadAreSkippedInTheirPlace) {
  eEventSys es;
  eEventSys other;
  std::string log;
  Mark a(&log, 'A'), b(&log, 'B'), c(&log, 'C'), d(&log, 'D');
  eRef<eRefCounter> sender = new eRefCounter;
  es.schedule(&a, nullptr, 1);
  es.schedule(&b, sender, 1);
  es.schedule(&c, nullptr, 1);
  es.schedule(&d, nullptr, 3);
  other.schedule(&c, nullptr, 1);
  // Both cancels are static and reach every event system: C goes from other too, B goes by its
  // sender.
  eEventSys::cancelSender(sender);
  eEventSys::cancelExecutable(&c);
  EXPECT_EQ(es.pending(), 4) << "dead entries keep their place";
  es.update(2);
  other.update(2);
  EXPECT_EQ(log, "A");
  EXPECT_EQ(es.pending(), 1);
  es.update(2);
  EXPECT_EQ(log, "AD");
}

TEST(EventSysTest, TakesTheNoEslogOption) {
  eRef<eRefMsg> m = new eRefMsg(eString("parseOption"), new eString2(eString("-noeslog")));
  // With a null object this is a class-level call: 1 means the option was taken, -1 that nothing
  // took it.
  EXPECT_EQ(eEventSys::typeInfo.dispatcher(nullptr, m), 1);
  eRef<eRefMsg> other = new eRefMsg(eString("parseOption"), new eString2(eString("-x")));
  EXPECT_EQ(eEventSys::typeInfo.dispatcher(nullptr, other), -1);
}

// A target that counts the messages it gets and keeps the last argument.
class Target : public eRefCounter {
 public:
  int32_t handleMessage(eMsg* m) override {
    ++count;
    last = m->getName();
    eRefMsg* rm = eKindCast<eRefMsg>(m);
    argument = rm ? rm->_arg.get() : nullptr;
    sender = m->_sender;
    return 1;
  }
  int count = 0;
  eString last;
  eObject* argument = nullptr;
  eObject* sender = nullptr;
};

class ActionTest : public ::testing::Test {
 protected:
  void TearDown() override { eScene::setCurrent(_previous); }
  // Captured when the fixture is built, before a test changes the current scene, so TearDown can
  // put it back.
  eScene* _previous = eScene::getCurrent();
};

TEST_F(ActionTest, TablesFireOnceActionsOnceUntilReset) {
  eRef<eScene> scene = new eScene;
  eRef<Target> target = new Target;
  eRef<eFloat> arg = new eFloat(2);
  eRef<eActionTable> table = new eActionTable;
  table->add(target, eString("now"), arg, 0, true);
  table->add(target, eString("later"), nullptr, 3, false);
  table->add(target, eString("off"), nullptr, 0, false);
  table->_actions[2]._enabled = false;
  table->fire(scene, nullptr);
  EXPECT_EQ(target->count, 1);
  EXPECT_STREQ(target->last.c_str(), "now");
  EXPECT_EQ(target->argument, arg.get());
  EXPECT_EQ(target->sender, scene.get());
  // The second fire skips the once-action but queues "later" again, so two copies are due at 3.
  table->fire(scene, nullptr);
  EXPECT_EQ(target->count, 1) << "the once-action is disabled";
  scene->update(4, 0);
  EXPECT_EQ(target->count, 3) << "both delayed actions delivered";
  EXPECT_STREQ(target->last.c_str(), "later");
  EXPECT_EQ(target->argument, nullptr);
  table->reset();
  table->fire(scene, nullptr);
  // Reset re-enables "now" and the hand-disabled "off", and both deliver at once: 3 + 2 = 5.
  EXPECT_EQ(target->count, 5) << "reset enables every action again";
}

TEST_F(ActionTest, ADestroyedTableDeliversNothing) {
  eRef<eScene> scene = new eScene;
  eRef<Target> target = new Target;
  eRef<eActionTable> table = new eActionTable;
  table->add(target, eString("late"), nullptr, 3, false);
  eRef<eActionTable> kept = new eActionTable;
  kept->add(target, eString("kept"), nullptr, 3, false);
  table->fire(scene, nullptr);
  kept->fire(scene, nullptr);
  // The last reference goes before delivery, so the queued "late" entry must not reach the target.
  table = nullptr;
  scene->update(4, 0);
  EXPECT_EQ(target->count, 1);
  EXPECT_STREQ(target->last.c_str(), "kept");
}

TEST_F(ActionTest, ArchiveAndClone) {
  eRef<eScene> scene = new eScene;
  eRef<eActionTable> table = new eActionTable;
  table->add(nullptr, eString("msg"), new eFloat(1), 2, true);
  table->_actions[0]._targetName = "hero";
  // Saved at 137 and at 103; below version 104 the target name does not come back and loads as
  // "$observer".
  for (int32_t version : {137, 103}) {
    eArchive ar;
    ar.beginSave(version, false);
    eObject* root = table;
    ar.serializeObject(&root);
    ar.SaveClose();
    eRef<eActionTable> back =
        eKindCast<eActionTable>(eArchive::loadObject(eArchiveImage{ar.data(), ar.length()}, 84, 137));
    ASSERT_EQ(back->_actions.count, 1);
    const eAction& a = back->_actions[0];
    EXPECT_STREQ(a._targetName.c_str(), version >= 104 ? "hero" : "$observer");
    EXPECT_STREQ(a._message.c_str(), "msg");
    EXPECT_EQ(a._delay, 2);
    EXPECT_TRUE(a._once);
    EXPECT_EQ(static_cast<eFloat*>(a._argument.get())->_value, 1);
  }
  eCloner cloner(1);
  eActionTable copy(*table, cloner);
  // The clone gets its own argument object rather than sharing the original's.
  EXPECT_NE(copy._actions[0]._argument.get(), table->_actions[0]._argument.get());
  EXPECT_STREQ(copy._actions[0]._message.c_str(), "msg");
}

}  // namespace
