/*
 * Tests When clauses: which senders each filter kind accepts, how sameAs compares two clauses,
 * what dump prints, that firing a clause with no code still counts as handled, and that cloning
 * and archiving keep each filter. The Clauses fixture builds the listening actor door and a fixed
 * set of possible senders. Its helper matches wraps a named message with a sender and asks a
 * clause to match it against door, so every test judges clauses from door's point of view.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "core/lang/Cloner.h"
#include "tests/support/archive_bytes.h"
#include "jix/ControlInstructions.h"
#include "jix/GadgetInstructions.h"
#include "jix/SendInstructions.h"
#include "script_fixtures.h"
#include "tests/support/stream_capture.h"

namespace {

// The listening actor "door" holds a Probe in slot 0 and nothing in slot 1.
// Senders: that probe, another probe, a Pinger (derived from Probe), an
// Other gadget, the actor "hatch" whose script Hatch extends Door, the
// actor "Door" whose script is Gate, and none.
struct Clauses : ::testing::Test {
  eRef<Actor> door = new Actor(eString("door"), nullptr);
  eRef<State> root = new State(eString("root"), nullptr);
  Probe* own = new Probe;
  eRef<Probe> probe = new Probe;
  eRef<Pinger> pinger = new Pinger;
  eRef<Other> other = new Other;
  eRef<Actor> hatch = new Actor(eString("hatch"), nullptr);
  eRef<Actor> gate = new Actor(eString("Door"), nullptr);

  Clauses() {
    root->_depth = 0;
    // Puts own in door's slot 0 under the name "own". The dumps later print "own.open()" and "when
    // own.hit" from this slot.
    declare(root, door, 0, own, "own");
    // An empty reference makes slot 1 exist with no gadget in it. GadgetInstanceWhen(1) therefore
    // matches no sender and dumps as "<null>".
    door->_gadgets.append(eRef<Gadget>());
    // Hatch's script has a super named Door, so ActorClassWhen("Door") accepts hatch through that
    // chain even though the script's own name differs.
    hatch->_script = new Namespace(eString("Hatch"));
    hatch->_script->_super = new Namespace(eString("Door"));
    // This actor is named "Door" but its script is Gate. ActorInstanceWhen("Door") accepts it by
    // name, while ActorClassWhen("Door") rejects it.
    gate->_script = new Namespace(eString("Gate"));
  }

  // Builds a fresh message for each call, with the name defaulting to "hit" and the sender set.
  // match always receives door as the listener, which gadget-slot filters resolve against.
  bool matches(When* when, eObject* sender, const char* name = "hit") {
    eRef<eMsg> message = new eMsg(eString(name));
    message->_sender = sender;
    return when->match(message, door);
  }
};

TEST_F(Clauses, EachFilterTakesItsSenders) {
  eRef<When> world = new WorldWhen(eString("hit"));
  eRef<When> me = new MeWhen(eString("hit"));
  eRef<When> probes = new GadgetClassWhen(&Probe::typeInfo, eString("hit"));
  eRef<When> mine = new GadgetInstanceWhen(0, eString("hit"));
  eRef<When> empty = new GadgetInstanceWhen(1, eString("hit"));
  eRef<When> doors = new ActorClassWhen(eString("Door"), eString("hit"));
  eRef<When> named = new ActorInstanceWhen(eString("Door"), eString("hit"));
  When* const clauses[] = {world, me, probes, mine, empty, doors, named};
  eObject* const senders[] = {own, probe, pinger, other, hatch, gate, nullptr};
  // Rows: the clauses above; columns: the senders above.
  const char* const expected[] = {
      "1111111",  // world
      "1111111",  // me
      "1110000",  // gadget class Probe
      "1000000",  // the actor's own instance in slot 0
      "0000000",  // an empty slot
      "0000100",  // actors of Door and scripts extending it, never a gadget
      "0000010",  // the actor named Door
  };
  for (int32_t c = 0; c < 7; ++c) {
    std::string row;
    // Builds one character per sender, in the order of senders, so row is directly comparable with
    // the expected string; for example "1110000" means own, probe and pinger matched.
    for (eObject* sender : senders) row += matches(clauses[c], sender) ? '1' : '0';
    EXPECT_EQ(row, expected[c]) << clauses[c]->printFilter(door).c_str();
    // Uses the own sender, which the first four filters accept under "hit". The exact message name
    // must still match, so "hits" is rejected by every clause.
    EXPECT_FALSE(matches(clauses[c], own, "hits")) << clauses[c]->printFilter(door).c_str();
  }
}

TEST_F(Clauses, SameAsComparesKindMessageAndFilter) {
  eRef<When> a = new ActorClassWhen(eString("Door"), eString("hit"));
  struct Case {
    When* left;
    When* right;
    bool same;
  } cases[] = {
      {a, new ActorClassWhen(eString("Door"), eString("hit")), true},
      {a, new ActorClassWhen(eString("Gate"), eString("hit")), false},
      {a, new ActorClassWhen(eString("Door"), eString("open")), false},
      {a, new GadgetClassWhen(&Probe::typeInfo, eString("hit")), false},
      {a, new ActorInstanceWhen(eString("Door"), eString("hit")), false},
      {new WorldWhen(eString("hit")), new WorldWhen(eString("hit")), true},
      {new MeWhen(eString("hit")), new WorldWhen(eString("hit")), false},
      {new WorldWhen(eString("hit")), new MeWhen(eString("hit")), false},
      {new GadgetClassWhen(&Probe::typeInfo, eString("hit")), new GadgetClassWhen(&Probe::typeInfo, eString("hit")),
       true},
      {new GadgetClassWhen(&Probe::typeInfo, eString("hit")), new GadgetClassWhen(&Pinger::typeInfo, eString("hit")),
       false},
      {new GadgetInstanceWhen(1, eString("hit")), new GadgetInstanceWhen(1, eString("hit")), true},
      {new GadgetInstanceWhen(1, eString("hit")), new GadgetInstanceWhen(0, eString("hit")), false},
      {new ActorInstanceWhen(eString("x"), eString("hit")), new ActorInstanceWhen(eString("x"), eString("hit")), true},
  };
  // Counts the cases so a failure names its row. Each side is held in an eRef for the duration of
  // the comparison.
  int32_t i = 0;
  for (const Case& c : cases) {
    eRef<When> left = c.left;
    eRef<When> right = c.right;
    EXPECT_EQ(left->sameAs(right), c.same) << "case " << i++;
  }
}

TEST_F(Clauses, DumpsShowFilterMessageAndCode) {
  // One block shared by the first case. Its MsgInstruction on slot 0 prints through door as
  // "own.open()".
  BlockInstruction* code = new BlockInstruction;
  code->append(new MsgInstruction(0, eString("open"), nullptr));
  code->append(new BcastInstruction(eString("opened")));
  struct Case {
    When* when;
    const char* text;
  } cases[] = {
      {new MeWhen(eString("open"), code), "  when me.open\n  {\n      own.open()\n      bcast( opened )\n  }\n"},
      {new WorldWhen(eString("reset")), "  when world.reset\n  { }\n"},
      {new GadgetClassWhen(&Probe::typeInfo, eString("hit")), "  when Probe.hit\n  { }\n"},
      {new GadgetInstanceWhen(0, eString("hit")), "  when own.hit\n  { }\n"},
      {new GadgetInstanceWhen(1, eString("hit")), "  when <null>.hit\n  { }\n"},
      {new ActorClassWhen(eString("Door"), eString("hit")), "  when <actor Door>.hit\n  { }\n"},
      {new ActorInstanceWhen(eString("Door"), eString("hit")), "  when \"Door\".hit\n  { }\n"},
  };
  for (const Case& c : cases) {
    eRef<When> when = c.when;
    std::ostringstream os;
    // Indents by 2. The expected texts put the clause line and braces at two spaces and each
    // statement at six.
    when->dump(door, os, 2);
    EXPECT_EQ(os.str(), c.text);
  }
}

TEST_F(Clauses, AClauseWithoutCodeStillHandlesTheMessage) {
  eRef<When> bare = new WorldWhen(eString("hit"));
  eRef<eMsg> message = new eMsg(eString("hit"));
  ExecContext context{door};
  StreamCapture out(std::cout);
  // A clause without code reports 1 and prints a notice on standard output instead of running
  // anything.
  EXPECT_EQ(bare->fire(message, root, context), 1);
  EXPECT_EQ(out.text(), "when without code\n");
}

// Each kind keeps its filter through a copy and an archive; the copy gets
// its own code, the archive its own clause.
TEST_F(Clauses, CopiesAndRecordsKeepTheFilter) {
  root->_gadgets.clear();  // no unregistered gadget class in the archive
  When* const whens[] = {
      new WorldWhen(eString("a"), new MsgInstruction(0, eString("x"), nullptr)),
      new MeWhen(eString("b")),
      new GadgetClassWhen(&Gadget::typeInfo, eString("c"), new BcastInstruction(eString("y"))),
      new GadgetInstanceWhen(1, eString("d")),
      new ActorClassWhen(eString("Door"), eString("e")),
      new ActorInstanceWhen(eString("hatch"), eString("f")),
  };
  for (When* w : whens) root->_whens.append(w);
  eCloner cloner(1);
  eRef<State> copy = cloner.cloneAs(root.get());
  // Round-trips root through an archive. Comparing back with root checks that the archive stored
  // each clause's kind, filter and code.
  eRef<State> back = loadedRef<State>(saved(root));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(copy->_whens.count, 6);
  ASSERT_EQ(back->_whens.count, 6);
  for (int32_t i = 0; i < 6; ++i) {
    When* original = root->_whens[i];
    for (When* other : {copy->_whens[i].get(), back->_whens[i].get()}) {
      // Both the clone and the loaded clause must be new objects, not shared with the original.
      EXPECT_NE(other, original);
      EXPECT_TRUE(other->sameAs(original)) << original->printFilter(door).c_str();
      EXPECT_EQ(other->printFilter(door), original->printFilter(door));
      EXPECT_EQ(other->_code == nullptr, original->_code == nullptr);
      if (original->_code) {
        // The code must be a separate object as well, yet print the same text through door.
        EXPECT_NE(other->_code.get(), original->_code.get());
        EXPECT_EQ(other->_code->print(door), original->_code->print(door));
      }
    }
  }
}

}  // namespace
