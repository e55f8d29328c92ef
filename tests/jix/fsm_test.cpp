#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <string>

#include "core/lang/Field.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/ScriptTimes.h"
#include "script_fixtures.h"

namespace {

// root [r]
//   A (default) [a], extends E [e]; update code "A.loop"
//     B (default) [b]; enter "B.enter", leave "B.leave"; speed = 5, restoring A's 1
//     C [c]; enter "C.enter"
//   D [d]
struct Machine : ::testing::Test {
  eRef<Actor> actor = new Actor(eString("hero"), nullptr);
  eRef<Namespace> root = new Namespace(eString("root"));
  eRef<State> e = new State(eString("E"), nullptr);
  State *a, *b, *c, *d;
  Spy *r = new Spy, *ga = new Spy, *gb = new Spy, *gc = new Spy, *gd = new Spy, *ge = new Spy;
  ExecContext context{actor};

  Machine() {
    a = child(root, "A");
    b = child(a, "B");
    c = child(a, "C");
    d = child(root, "D");
    a->_default = b->_default = true;
    a->_extends = e;
    declare(root, actor, 0, r, "r");
    declare(a, actor, 1, ga, "a");
    declare(b, actor, 2, gb, "b");
    declare(c, actor, 3, gc, "c");
    declare(d, actor, 4, gd, "d");
    declare(e, actor, 5, ge, "e");
    a->_update = new TestCode("A.loop");
    b->_enter = new TestCode("B.enter");
    b->_leave = new TestCode("B.leave");
    c->_enter = new TestCode("C.enter");
    eRef<Property> outer = property(a, 1);
    b->addProperty(property(b, 5));
    b->_properties[0]->_restore = outer;
    actor->_script = root;
    StateStats::reset();
  }

  // speed = value for gadget b, written through its field token.
  Property* property(State* state, float value) {
    Property* p = new Property(eString("speed"));
    p->setFloat(value);
    p->_slot = 2;
    p->_offset = eField<&Spy::_speed>().id;
    state->addProperty(p);
    return p;
  }

  std::string restart() {
    Spy::log.clear();
    root->enterFrom(nullptr, context);
    return take();
  }
  static std::string take() {
    std::string text = Spy::log;
    Spy::log.clear();
    return text;
  }
  std::string path() const {
    std::string text;
    for (int32_t i = 0; i < actor->_activePath.count; ++i)
      text += std::string(i ? "/" : "") + actor->_activePath.states[i]->_name.c_str();
    return text;
  }
};

TEST_F(Machine, RestartEntersTheDefaultChainNotifyingEveryEnclosingGadget) {
  EXPECT_EQ(restart(),
            "apply:r@root "
            "apply:e@A apply:a@A apply:r@A "
            "apply:b@B apply:e@B apply:a@B apply:r@B B.enter ");
  EXPECT_EQ(path(), "root/A/B");
  EXPECT_EQ(gb->_speed, 5) << "B's property is written when B is entered";
  EXPECT_EQ(StateStats::State_enter_Count, 3);
}

TEST_F(Machine, ScopedShiftLeavesAndEntersOnlyBelowTheScope) {
  restart();
  ShiftRequest request;
  EXPECT_TRUE(b->shift(c, a, context, &request));
  EXPECT_EQ(take(),
            "B.leave leave:b@B leave:e@B leave:a@B leave:r@B "
            "apply:c@C apply:e@C apply:a@C apply:r@C C.enter ");
  EXPECT_EQ(path(), "root/A/C");
  EXPECT_EQ(gb->_speed, 1) << "leaving B writes A's value back";

  // Without a scope in common the shift leaves up to the root and enters from it.
  EXPECT_TRUE(c->shift(d, root, context, &request));
  EXPECT_EQ(take(), "leave:c@C leave:e@C leave:a@C leave:r@C leave:e@A leave:a@A leave:r@A apply:d@D apply:r@D ");
  EXPECT_EQ(path(), "root/D");
  // A scope above the target's owner enters the states between them first.
  EXPECT_TRUE(d->shift(c, root, context, &request));
  EXPECT_EQ(take(), "leave:d@D leave:r@D apply:e@A apply:a@A apply:r@A apply:c@C apply:e@C apply:a@C apply:r@C C.enter ");
  EXPECT_EQ(path(), "root/A/C");
}

TEST_F(Machine, AShiftToItselfLeavesAndEntersAgain) {
  restart();
  ShiftRequest request;
  EXPECT_TRUE(b->shift(b, a, context, &request));
  EXPECT_EQ(take(), "B.leave leave:b@B leave:e@B leave:a@B leave:r@B apply:b@B apply:e@B apply:a@B apply:r@B B.enter ");
  EXPECT_EQ(path(), "root/A/B");
  // With an active child: the child goes too, and the default chain comes back.
  EXPECT_TRUE(a->shift(a, root, context, &request));
  EXPECT_EQ(take(),
            "B.leave leave:b@B leave:e@B leave:a@B leave:r@B leave:e@A leave:a@A leave:r@A "
            "apply:e@A apply:a@A apply:r@A apply:b@B apply:e@B apply:a@B apply:r@B B.enter ");
  EXPECT_EQ(path(), "root/A/B");
}

TEST_F(Machine, ShiftToAnActiveChildIsIgnored) {
  restart();
  ShiftRequest request;
  EXPECT_FALSE(a->shift(b, root, context, &request));
  EXPECT_FALSE(root->shift(b, nullptr, context, &request));
  EXPECT_EQ(take(), "");
  EXPECT_EQ(path(), "root/A/B");
  // Leaving a state that is not active does nothing.
  EXPECT_FALSE(c->leave(context));
  EXPECT_EQ(take(), "");
}

TEST_F(Machine, ALeaveBlockThatShiftsReplacesTheShiftInProgress) {
  restart();
  b->_leave = new TestCode("B.leave", d, root);
  ShiftRequest request;
  EXPECT_TRUE(b->shift(c, a, context, &request));
  // B's own notifications and restore are skipped; C is never entered.
  EXPECT_EQ(take(), "B.leave leave:e@A leave:a@A leave:r@A apply:d@D apply:r@D ");
  EXPECT_EQ(path(), "root/D");
  EXPECT_EQ(gb->_speed, 5);
}

TEST_F(Machine, AnEnterBlockThatShiftsEndsTheDefaultChain) {
  a->_enter = new TestCode("A.enter", d, root);
  EXPECT_EQ(restart(),
            "apply:r@root apply:e@A apply:a@A apply:r@A A.enter "
            "leave:e@A leave:a@A leave:r@A apply:d@D apply:r@D ");
  EXPECT_EQ(path(), "root/D");
}

TEST_F(Machine, ShiftParametersReachTheirGadgetsBeforeLeaving) {
  restart();
  eRef<eFloat> value = new eFloat(2);
  ShiftRequest request;
  request.params.append(ShiftParam{4, value});
  request.params.append(ShiftParam{9, value});  // a slot without instance
  EXPECT_TRUE(b->shift(c, a, context, &request));
  EXPECT_EQ(take().substr(0, 18), "param:d:B>C B.leav");
  EXPECT_EQ(gd->lastArgument, value.get());
}

TEST_F(Machine, UpdateRunsGadgetsDownThePathThenOneUpdateBlock) {
  restart();
  EXPECT_TRUE(root->update(*actor, context));
  EXPECT_EQ(take(), "update:r update:e update:a update:b A.loop ");
  // With nothing active below the root only the root's gadgets run.
  actor->_activePath.count = 1;
  EXPECT_FALSE(root->update(*actor, context));
  EXPECT_EQ(take(), "update:r ");
}

// The profiler's "actors" line takes every script update's time, its "tovik"
// line the hero's only.
TEST_F(Machine, ScriptUpdatesFeedTheProfilersActorAndHeroTimes) {
  restart();
  ga->onUpdate = [] { usleep(2000); };
  actorsTime = heroScriptTime = 0;
  // No more than the system's clock saw pass round it, however long a busy
  // machine made the sleep.
  const auto before = std::chrono::steady_clock::now();
  actor->updateScript(nullptr);
  const std::chrono::duration<double> outer = std::chrono::steady_clock::now() - before;
  const float first = actorsTime;
  EXPECT_GE(first, 0.002f);
  EXPECT_LE(first, outer.count() + 1e-4);
  EXPECT_EQ(heroScriptTime, 0);
  actor->_profiledAsHero = true;
  actor->updateScript(nullptr);
  EXPECT_GE(heroScriptTime, 0.002f);
  EXPECT_EQ(actorsTime, first + heroScriptTime);
  // An actor without a script spends nothing.
  eRef<Actor> bare = new Actor(eString("bare"), nullptr);
  bare->_profiledAsHero = true;
  actorsTime = heroScriptTime = 0;
  bare->updateScript(nullptr);
  EXPECT_EQ(actorsTime, 0);
  EXPECT_EQ(heroScriptTime, 0);
  Spy::log.clear();
}

TEST_F(Machine, AGadgetUpdateThatShiftsStopsTheWalk) {
  restart();
  ga->onUpdate = [this] {
    ShiftRequest request;
    a->shift(d, root, context, &request);
  };
  EXPECT_TRUE(root->update(*actor, context));
  const std::string log = take();
  EXPECT_EQ(log.find("update:b"), std::string::npos) << log;
  EXPECT_EQ(log.find("A.loop"), std::string::npos) << log;
  EXPECT_EQ(path(), "root/D");
}

TEST_F(Machine, GadgetsGetThePlayersStepScaledByItsRate) {
  actor->setRate(2, 0);
  actor->advance(0.25f);
  restart();
  root->update(*actor, context);
  EXPECT_EQ(gb->lastStep, 0.5f);
  EXPECT_EQ(r->lastStep, 0.5f);
}

TEST_F(Machine, RoutingAsksGadgetsDownThePathThenClausesUpward) {
  restart();
  eRef<eMsg> ask = new eMsg(eString("ask"));
  ask->_sender = gc;
  // Nobody answers: every gadget on the path is asked, own before inherited.
  EXPECT_EQ(root->route(ask, context), -1);
  EXPECT_EQ(take(), "ask:r ask:a ask:e ask:b ");
  // Clauses: the deepest matching one fires, the root's only when nothing below took it.
  root->_whens.append(new GadgetClassWhen(&Spy::typeInfo, eString("ask"), new TestCode("root.when")));
  a->_whens.append(new GadgetClassWhen(&Other::typeInfo, eString("ask"), new TestCode("A.other")));
  a->_whens.append(new GadgetClassWhen(&Spy::typeInfo, eString("ask"), new TestCode("A.when")));
  a->_whens.append(new GadgetClassWhen(&Spy::typeInfo, eString("ask"), new TestCode("A.second")));
  EXPECT_EQ(root->route(ask, context), 1);
  EXPECT_EQ(take(), "ask:r ask:a ask:e ask:b A.when ");
  // A gadget's answer ends the routing before any clause.
  ge->answers = true;
  EXPECT_EQ(root->route(ask, context), 1);
  EXPECT_EQ(take(), "ask:r ask:a ask:e ");
  r->answers = true;
  EXPECT_EQ(root->route(ask, context), 1);
  EXPECT_EQ(take(), "ask:r ");
  // Any answer but -1 ends it and comes back as it was given, from a gadget
  // of the root, of an inherited state and of the active child alike.
  r->answers = ge->answers = false;
  for (Spy* g : {r, ge, gb})
    for (int32_t answer : {0, 2, -2}) {
      g->answers = true;
      g->answer = answer;
      EXPECT_EQ(root->route(ask, context), answer) << g->_name.c_str();
      EXPECT_EQ(take(), g == r ? "ask:r " : g == ge ? "ask:r ask:a ask:e " : "ask:r ask:a ask:e ask:b ")
          << g->_name.c_str() << " " << answer;
      g->answers = false;
    }
}

TEST_F(Machine, AClauseCodeShiftsAndAClauseWithoutCodeSaysSo) {
  restart();
  b->_whens.append(new GadgetClassWhen(&Spy::typeInfo, eString("go"), new TestCode("B.go", d, root)));
  eRef<eMsg> go = new eMsg(eString("go"));
  go->_sender = gc;
  EXPECT_EQ(root->route(go, context), 1);
  EXPECT_EQ(path(), "root/D");
  root->_whens.append(new GadgetClassWhen(&Spy::typeInfo, eString("go")));
  std::ostringstream out;
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  EXPECT_EQ(root->route(go, context), 1);
  std::cout.rdbuf(saved);
  EXPECT_EQ(out.str(), "when without code\n");
}

TEST_F(Machine, AStateWithChildrenButNoDefaultWarnsAndEndsThePath) {
  b->_default = false;
  std::ostringstream out;
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  restart();
  std::cout.rdbuf(saved);
  EXPECT_EQ(out.str(), "WARNING: <A>: default state not found.\n");
  EXPECT_EQ(path(), "root/A");
}

}  // namespace
