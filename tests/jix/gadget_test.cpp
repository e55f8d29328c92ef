/*
 * Tests the Gadget base class through small gadget classes: message dispatch along a class chain,
 * instance counting, the owner that begin sets and end clears, fatal errors that name the actor,
 * script and gadget, info and warning output framed on both console streams, partner lookup
 * through states, and cloning. The Reporter and Partners fixtures build an actor, its states and
 * its gadgets in their constructors and call begin on the gadgets, so every test starts with owned
 * gadgets.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/lang/Cloner.h"

#include "jix/Gadget.h"
#include "script_fixtures.h"

namespace {

// Records each name given to enumMessage in call order, so a test can read the order in which a
// class's dispatcher declares its messages.
struct Declared : eEnumMsg {
  void enumMessage(const char* name, const eTypeInfo*) override { names.push_back(name); }
  std::vector<std::string> names;
};

TEST(GadgetTest, DispatchFallsBackToTheParentClassAndEndsAtMinusOne) {
  eRef<Pinger> pinger = new Pinger;
  eRef<Other> other = new Other;
  struct Case {
    Gadget* gadget;
    const char* message;
    int32_t answer;
  } cases[] = {
      {pinger, "ping", 1}, {pinger, "probe", 1}, {pinger, "open", -1}, {other, "probe", -1}, {other, "enum", -1},
  };
  // Each message goes from other to the case's gadget; the expected answer is 1 where the gadget's
  // class chain handles it and -1 where the chain ends without a handler.
  for (const Case& c : cases) {
    eRef<eMsg> m = new eMsg(eString(c.message));
    EXPECT_EQ(other->send(c.gadget, m), c.answer) << c.gadget->getTypeInfo()->name << " " << c.message;
  }
  // A class-level "enum" declares the class's own items before its parent's.
  Declared declared;
  // A null object with an enumeration message asks the class itself; the chain still ends with -1.
  EXPECT_EQ(Pinger::typeInfo.dispatcher(nullptr, &declared), -1);
  EXPECT_EQ(declared.names, (std::vector<std::string>{"ping", "probe"}));
  Declared none;
  // Gadget declares nothing itself, so the collector stays empty.
  EXPECT_EQ(Gadget::typeInfo.dispatcher(nullptr, &none), -1);
  EXPECT_TRUE(none.names.empty());
}

TEST(GadgetTest, LifeCycleCountsInstancesAndTracksTheOwner) {
  // The live count is read first so that the checks hold whatever other tests leave alive.
  const int32_t live = Gadget::IC;
  eRef<Actor> actor = new Actor(eString("hero"), nullptr);
  {
    eRef<Probe> probe = new Probe;
    EXPECT_EQ(Gadget::IC, live + 1);
    EXPECT_EQ(probe->_owner, nullptr);
    probe->begin(actor, nullptr);
    EXPECT_EQ(probe->_owner, actor.get());
    actor->_lastStep = 0.5f;
    // update copies the actor's last step into the probe, so 0.5 set on the actor shows up as
    // lastStep.
    probe->update(*actor);
    EXPECT_EQ(probe->lastStep, 0.5f);
    probe->end(actor, nullptr);
    EXPECT_EQ(probe->_owner, nullptr);
  }
  // Leaving the block drops the only reference to the probe, and the count falls back.
  EXPECT_EQ(Gadget::IC, live);
  // Abstract: the class record makes no instance.
  EXPECT_EQ(Gadget::typeInfo.factory(), nullptr);
}

TEST(GadgetDeathTest, UnknownStatusIsFatalThroughTheWholeChain) {
  eRef<Pinger> pinger = new Pinger;
  EXPECT_TRUE(pinger->status(eString("isProbe"), nullptr));
  // EXPECT_DEATH runs the call in a child process; an unknown status ends it with that message.
  EXPECT_DEATH(pinger->status(eString("bogus"), nullptr), "Undefined status bogus");
}

// The gadget "hinge" of the actor level::door running "door.def".
struct Reporter : ::testing::Test {
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  // The actor is held through a plain pointer and is created with level as its parent.
  Actor* actor = new Actor(eString("door"), level);
  eRef<Probe> probe = new Probe;
  Reporter() {
    actor->_scriptName = eString("door.def");
    probe->setName(eString("hinge"));
    probe->begin(actor, nullptr);
  }
};
using ReporterDeathTest = Reporter;

TEST_F(ReporterDeathTest, ErrorCarriesActorScriptAndGadget) {
  // The text is formatted printf-style, then a blank line, the actor's path, the script name and
  // the gadget's class and name follow.
  EXPECT_DEATH(probe->error("stuck %d", 5),
               "stuck 5\n\nactor:  level::door\nscript: door.def\ngadget: Probe hinge");
  // A long message is kept whole, its context after it.
  const std::string longText(3000, 'x');
  // 3000 characters check that the text is not cut short before its context is appended.
  EXPECT_DEATH(probe->error("%s", longText.c_str()), longText + "\n\nactor:  level::door");
  probe->end(actor, nullptr);
  // After end the gadget has no owner, so the actor line reads "<no actor>" and the script line is
  // empty.
  EXPECT_DEATH(probe->error("lost"), "lost\n\nactor:  <no actor>\nscript: \ngadget: Probe hinge");
}

// Redirects cout and cerr into string streams while it lives; out and err are declared first so
// they exist before the buffer swaps run.
struct Streams {
  std::ostringstream out, err;
  std::streambuf* savedOut = std::cout.rdbuf(out.rdbuf());
  std::streambuf* savedErr = std::cerr.rdbuf(err.rdbuf());
  // The destructor body runs before out and err are destroyed, so the streams never point at freed
  // buffers.
  ~Streams() {
    std::cout.rdbuf(savedOut);
    std::cerr.rdbuf(savedErr);
  }
};

TEST_F(Reporter, InfoAndWarningFrameTheTextOnBothStreams) {
  const std::string context = "\n\nactor:  level::door\nscript: door.def\ngadget: Probe hinge\n";
  const std::string rule = " ------------------------ \n";
  {
    Streams s;
    probe->info("open %d", 2);
    EXPECT_EQ(s.out.str(), rule + "INFO: open 2" + context + rule);
    EXPECT_EQ(s.err.str(), s.out.str());
  }
  {
    Streams s;
    // An empty text still gets the prefix, the context and both rules.
    probe->warning("%s", "");
    EXPECT_EQ(s.out.str(), rule + "WARNING: " + context + rule);
    EXPECT_EQ(s.err.str(), s.out.str());
  }
}

// root (Probe in slot 0)
//   S extends E; S declares Other (slot 2)
//     E declares Probe (slot 1) then Pinger (slot 3)
//   T declares nothing
struct Partners : ::testing::Test {
  eRef<Actor> actor = new Actor(eString("a"), nullptr);
  eRef<Namespace> root = new Namespace(eString("root"));
  State* s = child(root, "S");
  State* t = child(root, "T");
  eRef<State> e = new State(eString("E"), nullptr);
  Probe* rootProbe = new Probe;
  Probe* inherited = new Probe;
  Pinger* later = new Pinger;
  eRef<Other> asker = new Other;

  Partners() {
    s->_extends = e;
    declare(root, actor, 0, rootProbe);
    declare(e, actor, 1, inherited);
    declare(s, actor, 2, asker);
    declare(e, actor, 3, later);
    actor->_script = root;
    // Begin runs on every declared gadget so lookups see them as started;
    // APartnerThatHasNotBegunIsFatal ends one to reach the fatal path.
    for (Gadget* g : actor->_gadgets) g->begin(actor, nullptr);
  }
};

TEST_F(Partners, InheritedChainBeforeEnclosingStateFirstDeclarationFirst) {
  // S's own Other is no Probe; E, which S extends, declares inherited, and that wins over
  // rootProbe in the enclosing root.
  EXPECT_EQ(asker->findGadgetInState(s, &Probe::typeInfo), inherited);
  EXPECT_EQ(asker->findGadgetInState(s, &Pinger::typeInfo), later);
  // T declares nothing and extends nothing, so the search reaches the enclosing root.
  EXPECT_EQ(asker->findGadgetInState(t, &Probe::typeInfo), rootProbe);
  EXPECT_EQ(asker->findGadgetInState(t, &Pinger::typeInfo), nullptr);
  EXPECT_EQ(asker->findGadgetInState(s, &Gadget::typeInfo), asker.get()) << "a state's own declarations come first";
}

TEST_F(Partners, APartnerThatHasNotBegunIsFatal) {
  inherited->end(actor, nullptr);
  // The message names the state's path and the class that was asked for.
  EXPECT_DEATH(asker->findGadgetInState(s, &Probe::typeInfo),
               "Gadget not initialize correctly. Check hierarchy! State: root::S  Gadget: Probe\\.");
}

}  // namespace

namespace {

// A class whose one instance serves every actor.
class Sharing : public Probe {
 public:
  // Returning this makes every cloner hand back the same object.
  eObject* clone(eCloner&) override { return this; }
};

TEST(GadgetCloneTest, ACopyHasTheClassDefaultsTheNameAndNoOwner) {
  eRef<Actor> actor = new Actor(eString("hero"), nullptr);
  eRef<Spy> spy = new Spy;
  spy->setName(eString("eye"));
  spy->_speed = 4;
  spy->_label = eString("x");
  spy->begin(actor, nullptr);
  eCloner cloner(1);
  eRef<Gadget> copy = cloner.cloneAs<Gadget>(spy);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy.get(), spy.get());
  EXPECT_EQ(copy->getTypeInfo(), &Spy::typeInfo);
  EXPECT_EQ(copy->_name, eString("eye"));
  EXPECT_EQ(copy->_owner, nullptr);
  // The copy gets the class defaults, not the source's 4 and "x"; only the name is carried over.
  EXPECT_EQ(static_cast<Spy*>(copy.get())->_speed, 0);
  EXPECT_TRUE(static_cast<Spy*>(copy.get())->_label.isEmpty());
  // Asking the same cloner again gives back the copy it already made.
  EXPECT_EQ(cloner.clone(spy), copy.get()) << "one copy per pass";
  eRef<Sharing> shared = new Sharing;
  EXPECT_EQ(cloner.clone(shared), shared.get());
}

}  // namespace
