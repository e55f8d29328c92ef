/*
 * Tests AfterInstruction, which runs a statement for the context's actor once a delay has passed
 * on the current scene's event system. The fixture makes a fresh scene current and declares a
 * Teller in slot 0 of the actor's root state, so messages built by msg() reach it. Each test moves
 * time forward by calling update on the event system, then checks the Teller's heard text, the Spy
 * log or the pending count. The cases are an immediate run for a zero delay, dropped entries for
 * dead actors or instructions, an entry that resets the queue and waits again, and the fatal
 * shift.
 */
#include <gtest/gtest.h>

#include "jix/ControlInstructions.h"
#include "jix/GadgetInstructions.h"
#include "jix/ShiftInstruction.h"
#include "scene/Scene.h"
#include "script_fixtures.h"

namespace {

// A current scene and an actor "door" with the gadget counter in slot 0.
struct After : ::testing::Test {
  // Members initialise in declaration order, so this reads the old current scene before the scene
  // below is built and becomes current; the destructor puts the old one back.
  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene = new eScene;
  eRef<Actor> actor = new Actor(eString("door"), nullptr);
  eRef<State> root = new State(eString("root"), nullptr);
  Teller* counter = new Teller;
  // Built from actor, which is declared above and so already exists; every delayed statement runs
  // for this actor.
  ExecContext context{actor};

  After() { declare(root, actor, 0, counter, "counter"); }
  ~After() override { eScene::setCurrent(previous); }

  static AfterInstruction* after(float delay, VoidInstruction* statement) {
    return new AfterInstruction(delay, statement);
  }
  // Slot 0 is where the fixture declares counter, so a message made here is delivered to counter.
  static MsgInstruction* msg(const char* name) { return new MsgInstruction(0, eString(name), nullptr); }
};

// With a delay of 0 the statement runs inside execute, before the block's next statement, so the
// log reads "x y " and no entry is queued.
TEST_F(After, ANonPositiveDelayRunsInsideExecute) {
  eRef<BlockInstruction> code = new BlockInstruction;
  code->append(after(0, new TestCode("x")));
  code->append(new TestCode("y"));
  Spy::log.clear();
  EXPECT_EQ(code->execute(context), nullptr);
  EXPECT_EQ(Spy::log, "x y ");
  EXPECT_EQ(scene->getEventSys().pending(), 0);
}

TEST_F(After, ADelayedStatementRunsForTheActor) {
  eRef<VoidInstruction> code = after(5, msg("late"));
  EXPECT_EQ(code->execute(context), nullptr);
  // An update of 5, equal to the delay, delivers nothing yet; only the further update of 1
  // delivers the message.
  scene->getEventSys().update(5);
  EXPECT_EQ(counter->heard, "");
  scene->getEventSys().update(1);
  EXPECT_EQ(counter->heard, "late() ");
  EXPECT_EQ(counter->lastSender, actor.get());
  // Without a statement nothing happens.
  eRef<VoidInstruction> empty = after(1, nullptr);
  empty->execute(context);
  scene->getEventSys().update(2);
  EXPECT_EQ(scene->getEventSys().pending(), 0);
}

// Three entries are queued: one for gone, one whose instruction is released, and one whose actor
// and instruction both stay alive. All three remain pending until the update, which removes all of
// them and runs only the last.
TEST_F(After, WhatDiedWhileWaitingDoesNotRun) {
  eRef<Actor> gone = new Actor(eString("gone"), nullptr);
  Teller* goneCounter = new Teller;
  declare(root, gone, 0, goneCounter, "counter");
  eRef<VoidInstruction> kept = after(2, msg("kept"));
  eRef<VoidInstruction> dropped = after(2, msg("dropped"));
  ExecContext goneContext{gone};
  kept->execute(goneContext);  // its actor dies
  dropped->execute(context);   // the instruction dies
  kept->execute(context);      // both live: runs
  gone = nullptr;
  dropped = nullptr;
  EXPECT_EQ(scene->getEventSys().pending(), 3);
  scene->getEventSys().update(3);
  EXPECT_EQ(counter->heard, "kept() ");
  EXPECT_EQ(scene->getEventSys().pending(), 0);
}

// Restart is queued at delay 1. At update(2) it clears the queue and runs wait, which queues
// "again" one unit later. That new entry survives the reset, so one entry is pending and
// update(1.5) delivers it.
TEST_F(After, ARestartThatWaitsAgainKeepsItsEntry) {
  // An entry resets the scene's queue (a restart) and its code waits anew.
  struct Restart : eExecable {
    void execute(eObject*) override {
      eScene::getCurrent()->getEventSys().reset();
      code->execute(*context);
    }
    VoidInstruction* code = nullptr;
    ExecContext* context = nullptr;
  } restart;
  eRef<VoidInstruction> wait = after(1, msg("again"));
  restart.code = wait;
  restart.context = &context;
  scene->getEventSys().schedule(&restart, actor, 1);
  scene->getEventSys().update(2);
  EXPECT_EQ(counter->heard, "");
  EXPECT_EQ(scene->getEventSys().pending(), 1);
  scene->getEventSys().update(1.5f);
  EXPECT_EQ(counter->heard, "again() ");
}

TEST_F(After, DelayedCodeCannotShift) {
  eRef<VoidInstruction> code = after(0, new ShiftInstruction(root, nullptr));
  // A shift inside an after statement is fatal even with a delay of 0, and the message names the
  // actor.
  EXPECT_DEATH(code->execute(context), "door: 'shift' with 'after' is not supported\\.");
}

}  // namespace
