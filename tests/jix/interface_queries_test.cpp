/*
 * Tests InterfaceQueries, the lookups that walk the gadget declarations visible from a state and
 * ask each gadget class's dispatcher, through enumeration messages, for its properties, events,
 * statuses, messages, shift parameters, names and constants. Local gadget classes declare fixed
 * sets of items, and E_DEFINE_CLASS outside the anonymous namespace registers their type records.
 * TestQueries supplies abstract gadgets per state and turns errors into thrown CompileError
 * values; the plain InterfaceQueries in the death tests ends the process instead. The Scope
 * fixture's Inner state extends Base and sits in the namespace door, so lookups cover a state's
 * own declarations, its inherited chain and its enclosing states.
 */
#include "jix/InterfaceQueries.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include "core/Token.h"
#include "core/lang/Field.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/ScriptLibrary.h"
#include "jix/StaticPool.h"
#include "script_fixtures.h"

using namespace ejix_parser;

namespace {

// A mover: under its instance name "speed", "numClones", its status,
// message, event, constants and shift parameter; then the group "ctrl" with
// the rest; the dotted "sound.landing" from any section.
class Mover : public Gadget {
  E_DECLARE_CLASS(Mover);

 public:
  // Reports items only for an enumeration message, then passes every message to noHandler; the
  // order of calls sets which items fall under the instance name and which under "ctrl".
  static int32_t dispatcher(eObject* object, eMsg* message) {
    if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
      // The field's reported default matches _speed's initializer.
      e->enumFloatField("speed", eField<&Mover::_speed>(), 2.5f);
      e->enumStringProperty("numClones", &eFloat::typeInfo, true);
      e->enumStringProperty("sound.landing", &eString2::typeInfo, false);
      e->enumStatus("isMoving", nullptr);
      e->enumMessage("go", &eFloat::typeInfo);
      e->enumEvent("arrived", nullptr);
      e->enumIntConst("FAST", 3);
      e->enumFloatConst("HALF", 0.5f);
      e->enumShiftParam(&eFloatPair::typeInfo);
      // Every item after this call is declared under the group "ctrl" rather than under the
      // instance name.
      e->enumName("ctrl");
      e->enumBoolProp("loud", true);
      e->enumGadgetField("partner", eField<&Mover::_partner>(), &Gadget::typeInfo);
      e->enumNodeProp("target", &eNode::typeInfo);
      e->enumStringField("label", eField<&Mover::_label>(), nullptr);
    }
    return noHandler(object, message);
  }
  float _speed = 2.5f;
  Gadget* _partner = nullptr;
  eString _label;
};

// Its own items come before its parent's.
class FastMover : public Mover {
  E_DECLARE_CLASS(FastMover);

 public:
  // Declares its own items first and then runs Mover's, so its int "speed" and its "FAST" of 7
  // come ahead of Mover's.
  static int32_t dispatcher(eObject* object, eMsg* message) {
    if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
      e->enumIntField("speed", eField<&FastMover::_gear>(), 9);
      e->enumStatus("isMoving", &eFloat::typeInfo);
      e->enumIntConst("FAST", 7);
    }
    return Mover::dispatcher(object, message);
  }
  int32_t _gear = 9;
};

// Events under the instance name: "opened"; a sliding door is a door.
class Door : public Gadget {
  E_DECLARE_CLASS(Door);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message) {
    if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumEvent("opened", nullptr);
    return noHandler(object, message);
  }
};

class SlidingDoor : public Door {
  E_DECLARE_CLASS(SlidingDoor);
};

class Bell : public Gadget {
  E_DECLARE_CLASS(Bell);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message) {
    if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumEvent("opened", nullptr);
    return noHandler(object, message);
  }
};

// Declares the group "alarm" and its event "ring" through one buffer that it
// rewrites between the two calls; "key" has a status for each character from
// 32 to 127, through one two-byte buffer.
class Siren : public Gadget {
  E_DECLARE_CLASS(Siren);

 public:
  // Reusing one buffer means a lookup only finds these items if the names are copied when
  // declared, since the buffer changes before the next call.
  static int32_t dispatcher(eObject* object, eMsg* message) {
    if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
      char buffer[8] = "alarm";
      e->enumName(buffer);
      std::snprintf(buffer, sizeof buffer, "ring");
      e->enumEvent(buffer, nullptr);
      std::snprintf(buffer, sizeof buffer, "key");
      e->enumName(buffer);
      char key[2] = {0, 0};
      // 96 one-character statuses, from space up to 127, all under the name "key".
      for (int c = 32; c < 128; ++c) {
        key[0] = char(c);
        e->enumStatus(key, nullptr);
      }
    }
    return noHandler(object, message);
  }
};

// Declares its status only when asked as an instance.
class Watcher : public Gadget {
  E_DECLARE_CLASS(Watcher);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message) {
    // A null object marks a class-level question, so "isSeen" is only seen when a gadget instance
    // is asked.
    if (eEnumMsg* e = eKindCast<eEnumMsg>(message); e && object) e->enumStatus("isSeen", &eFloat::typeInfo);
    return noHandler(object, message);
  }
};

// "NO_COLLIDE" twice: the first value counts.
class Flags : public Gadget {
  E_DECLARE_CLASS(Flags);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message) {
    if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
      e->enumIntConst("NO_COLLIDE", 64);
      // A second "NO_COLLIDE" that findConst ignores, as ConstantsBecomeTheirValueText shows with
      // 64.
      e->enumIntConst("NO_COLLIDE", 255);
      e->enumFloatConst("DRAG", -1.25f);
      e->enumIntConst("DEFAULT", -1);
    }
    return noHandler(object, message);
  }
};

// A constant named like another's value text.
class BadFlags : public Gadget {
  E_DECLARE_CLASS(BadFlags);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message) {
    if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
      e->enumIntConst("NO_COLLIDE", 64);
      // The name "64" equals the value text of NO_COLLIDE, which findConst treats as fatal.
      e->enumIntConst("64", 1);
    }
    return noHandler(object, message);
  }
};

}  // namespace

// Each record gives the class name, an id, the parent's record and a dispatcher; SlidingDoor uses
// Door's dispatcher and names Door as its parent.
E_DEFINE_CLASS(Mover, "Mover", 0x7E5A0040, &Gadget::typeInfo, plain, Mover::dispatcher)
E_DEFINE_CLASS(FastMover, "FastMover", 0x7E5A0041, &Mover::typeInfo, plain, FastMover::dispatcher)
E_DEFINE_CLASS(Door, "Door", 0x7E5A0042, &Gadget::typeInfo, plain, Door::dispatcher)
E_DEFINE_CLASS(SlidingDoor, "SlidingDoor", 0x7E5A0043, &Door::typeInfo, plain, Door::dispatcher)
E_DEFINE_CLASS(Bell, "Bell", 0x7E5A0044, &Gadget::typeInfo, plain, Bell::dispatcher)
E_DEFINE_CLASS(Siren, "Siren", 0x7E5A0045, &Gadget::typeInfo, plain, Siren::dispatcher)
E_DEFINE_CLASS(Flags, "Flags", 0x7E5A0046, &Gadget::typeInfo, plain, Flags::dispatcher)
E_DEFINE_CLASS(Watcher, "Watcher", 0x7E5A004A, &Gadget::typeInfo, plain, Watcher::dispatcher)
E_DEFINE_CLASS(BadFlags, "BadFlags", 0x7E5A0047, &Gadget::typeInfo, plain, BadFlags::dispatcher)

namespace {

struct CompileError {
  std::string text;
};

// The compiler's part: abstract gadgets noted per state, and errors thrown
// so that a test sees them.
class TestQueries : public InterfaceQueries {
 public:
  std::vector<std::pair<const State*, const eTypeInfo*>> abstracts;

 protected:
  // Counts the abstract entries pushed for this state.
  int32_t abstractGadgetCount(const State* state) const override {
    int32_t n = 0;
    for (const auto& a : abstracts) n += a.first == state;
    return n;
  }
  // Returns the index-th abstract entry for this state in push order, or null past the last.
  const eTypeInfo* abstractGadgetClass(const State* state, int32_t index) const override {
    for (const auto& a : abstracts)
      if (a.first == state && index-- == 0) return a.second;
    return nullptr;
  }
  // Never returns; the thrown text is the message, " @ " and the token's own text.
  [[noreturn]] void error(const char* message, const Token* token) override {
    throw CompileError{std::string(message) + " @ " + token->toString().c_str()};
  }
};

eRef<Token> word(const char* text) { return new Token(eString("door.def"), 3, TOKEN_IDENT, eString(text)); }

// Writes each match as "[slot argClass]", with "-" when there is no argument class, the static
// gadget's name if any, and "static" for static matches.
std::string matches(const StatusDesc& desc) {
  std::string text;
  for (const StatusMatch& m : desc.matches) {
    text += "[" + std::to_string(m.slot) + " " + (m.argClass ? m.argClass->name : "-");
    if (m.staticGadget) text += std::string(" ") + m.staticGadget->_name.c_str();
    text += m.isStatic ? " static] " : "] ";
  }
  return text;
}

// door: out (Mover, slot 0)
//   Inner: m (Mover, slot 1); extends Base
// Base: base (FastMover, slot 2)
struct Scope : ::testing::Test {
  eRef<Namespace> root = new Namespace(eString("door"));
  eRef<State> base = new State(eString("Base"), nullptr);
  State* inner = child(root, "Inner");
  TestQueries queries;

  Scope() {
    inner->_extends = base;
    declareClass(root, 0, &Mover::typeInfo, "out");
    declareClass(inner, 1, &Mover::typeInfo, "m");
    declareClass(base, 2, &FastMover::typeInfo, "base");
  }

  // Builds the full "section.key", asks the queries, and prints the slot, class and type, "stored"
  // unless the offset is -1, "text" for strings and the reference class; "none" when not found.
  std::string prop(const char* section, const char* key, State* from) {
    PropertyDesc desc;
    const std::string full = std::string(section) + "." + key;
    if (!queries.isPropEnumerated(desc, full.c_str(), section, key, from)) return "none";
    return std::to_string(desc.slot) + " " + desc.gadgetClass->name + " type " + std::to_string(desc.type) +
           (desc.offset == -1 ? " unstored" : " stored") + (desc.isString ? " text" : "") +
           (desc.refClass ? std::string(" of ") + desc.refClass->name : "");
  }
};

// Other declares nothing, so each consumer keeps its starting state: the constant text stays,
// offsets and slots stay -1 and no matches are added.
TEST(EnumConsumerTest, AClassThatDeclaresNothingLeavesEveryConsumerAsItWas) {
  const eTypeInfo& silent = Other::typeInfo;
  ConstEnumMsg constant(eString("FAST"), &silent);
  PropertyDesc desc;
  PropEnumMsg prop(desc, "m.speed", "m", "speed");
  prop._match = true;
  EventEnumMsg event("m", "arrived");
  StatusDesc statuses, shifts, nodeMessages;
  StatusEnumMsg status(statuses, "m", "isMoving", EIT_STATUS);
  status._match = true;
  ShiftEnumMsg shift(shifts);
  FindGadgetEnumMsg find("m", &Gadget::typeInfo);
  EnumNodeMsg node(nodeMessages, "go");
  for (eEnumMsg* m : std::initializer_list<eEnumMsg*>{&constant, &prop, &event, &status, &shift, &find, &node})
    silent.dispatcher(nullptr, m);
  EXPECT_STREQ(constant._text.c_str(), "FAST");
  EXPECT_EQ(constant._type, PT_NONE);
  EXPECT_FALSE(prop._found);
  EXPECT_EQ(desc.offset, -1);
  EXPECT_EQ(event._resultClass, nullptr);
  EXPECT_EQ(event._resultSlot, -1);
  EXPECT_EQ(statuses.matches.count + shifts.matches.count + nodeMessages.matches.count, 0);
  EXPECT_EQ(find._result, -1);
}

TEST_F(Scope, PropEntriesUnderInstanceNamesGroupsAndWholeKeys) {
  // A stored property's offset is its field's id.
  const int32_t speed = eField<&Mover::_speed>().id, partner = eField<&Mover::_partner>().id;
  const std::string stored = " stored", slot1 = "1 Mover type ";
  const std::vector<std::pair<std::pair<const char*, const char*>, std::string>> cases = {
      // Before the first group: the instance name.
      {{"m", "speed"}, slot1 + "2" + stored},
      {{"m", "numClones"}, slot1 + "0 unstored text"},
      {{"ctrl", "speed"}, "none"},
      // The group "ctrl": the first gadget that declares it answers.
      {{"ctrl", "loud"}, slot1 + "1 unstored"},
      {{"ctrl", "partner"}, slot1 + "5" + stored + " of Gadget"},
      {{"ctrl", "target"}, slot1 + "6 unstored of eNode"},
      {{"m", "loud"}, "none"},
      // Not per instance: the whole key, from whichever gadget.
      {{"sound", "landing"}, slot1 + "0 unstored text"},
      {{"m", "landing"}, "none"},
      // The inherited chain, then the enclosing state.
      {{"base", "speed"}, "2 FastMover type 3" + stored},
      {{"out", "speed"}, "0 Mover type 2" + stored},
      {{"nobody", "speed"}, "none"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(prop(c.first.first, c.first.second, inner), c.second) << c.first.first << "." << c.first.second;
  PropertyDesc desc;
  ASSERT_TRUE(queries.isPropEnumerated(desc, "m.speed", "m", "speed", inner));
  EXPECT_EQ(desc.offset, speed);
  ASSERT_TRUE(queries.isPropEnumerated(desc, "ctrl.partner", "ctrl", "partner", inner));
  EXPECT_EQ(desc.offset, partner);
  // From the root, the inner state's gadgets are out of sight.
  EXPECT_EQ(prop("m", "speed", root), "none");
}

// Gadgets answering under one name or whole key: the first in list order
// answers, whether it answers by its instance name, a group name or the key.
TEST_F(Scope, PropEntriesSharedByGadgetsGoToTheFirstInListOrder) {
  State* lone = child(root, "Lone");
  // Three Movers in one state, named a, sound and ctrl, in slots 5 to 7.
  declareClass(lone, 5, &Mover::typeInfo, "a");
  declareClass(lone, 6, &Mover::typeInfo, "sound");
  declareClass(lone, 7, &Mover::typeInfo, "ctrl");
  const std::vector<std::pair<std::pair<const char*, const char*>, std::string>> cases = {
      {{"sound", "speed"}, "6 Mover type 2 stored"},
      {{"sound", "landing"}, "5 Mover type 0 unstored text"},
      {{"ctrl", "loud"}, "5 Mover type 1 unstored"},
      {{"ctrl", "speed"}, "7 Mover type 2 stored"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(prop(c.first.first, c.first.second, lone), c.second) << c.first.first << "." << c.first.second;
  // A gadget declared after a question is asked is in sight of the next.
  declareClass(lone, 8, &FastMover::typeInfo, "late");
  EXPECT_EQ(prop("late", "speed", lone), "8 FastMover type 3 stored");
}

TEST_F(Scope, AbstractGadgetsAnswerAfterTheStatesOwnAndOnlyForPropEntries) {
  State* lone = child(root, "Lone");
  queries.abstracts.push_back({lone, &Door::typeInfo});
  queries.abstracts.push_back({lone, &Mover::typeInfo});
  queries.abstracts.push_back({root, &FastMover::typeInfo});
  // Lone declares nothing; its abstract Door has no "loud", so the abstract Mover answers with
  // slot -1.
  EXPECT_EQ(prop("ctrl", "loud", lone), "-1 Mover type 1 unstored");
  EXPECT_EQ(prop("sound", "landing", lone), "-1 Mover type 0 unstored text");
  // The root's own gadget comes before the root's abstract one.
  EXPECT_EQ(prop("ctrl", "partner", root), "0 Mover type 5 stored of Gadget");

  StatusDesc shifts;
  // Only root's out gives a shift parameter; the abstract Mover adds none.
  queries.enumShifts(shifts, lone);
  EXPECT_EQ(matches(shifts), "[0 eFloatPair] ");
  // The group name resolves to root's out in slot 0, not to the abstract Mover.
  EXPECT_EQ(queries.findGadgetByName("ctrl", &Mover::typeInfo, lone), 0);
}

// Each case puts "far" at the root in slot 0 and "near" in S in slot 1, both named d: near Door
// with far SlidingDoor gives SlidingDoor in 0, while unrelated or equal classes keep the near one
// in 1.
TEST_F(Scope, EventsTheNearerWinsUnlessAFartherClassDerivesFromIt) {
  struct Case {
    const eTypeInfo* near;
    const eTypeInfo* far;
    const eTypeInfo* result;
    int32_t slot;
  };
  const Case cases[] = {
      {&Door::typeInfo, &SlidingDoor::typeInfo, &SlidingDoor::typeInfo, 0},
      {&SlidingDoor::typeInfo, &Door::typeInfo, &SlidingDoor::typeInfo, 1},
      {&Door::typeInfo, &Bell::typeInfo, &Door::typeInfo, 1},
      {&Door::typeInfo, &Door::typeInfo, &Door::typeInfo, 1},
      {&Other::typeInfo, &Bell::typeInfo, &Bell::typeInfo, 0},
  };
  for (const Case& c : cases) {
    eRef<Namespace> script = new Namespace(eString("a"));
    State* s = child(script, "S");
    declareClass(script, 0, c.far, "d");
    declareClass(s, 1, c.near, "d");
    const eTypeInfo* type = nullptr;
    // The slot starts at 7 so that each case shows it being overwritten.
    int32_t slot = 7;
    queries.findGadgetByEvent(type, slot, "d", "opened", s);
    EXPECT_EQ(type, c.result) << c.near->name << " before " << c.far->name;
    EXPECT_EQ(slot, c.slot) << c.near->name << " before " << c.far->name;
  }
}

TEST_F(Scope, EventsUnderADeclaredNameGiveNoSlot) {
  declareClass(inner, 3, &Siren::typeInfo, "s");
  declareClass(root, 4, &FastMover::typeInfo, "m");
  const eTypeInfo* type = nullptr;
  int32_t slot = 0;
  // The name came in a buffer that the class rewrote for the event's name.
  queries.findGadgetByEvent(type, slot, "alarm", "ring", inner);
  // Found under a declared name, the event has a class but slot -1.
  EXPECT_EQ(type, &Siren::typeInfo);
  EXPECT_EQ(slot, -1);
  // m (1, Mover), then out (a Mover: skipped), then m (4, derived).
  queries.findGadgetByEvent(type, slot, "m", "arrived", inner);
  EXPECT_EQ(type, &FastMover::typeInfo);
  EXPECT_EQ(slot, 4);
  // "ring" lives under the group "alarm", not under the instance name s, so nothing matches, and
  // the slot is reset to -1.
  queries.findGadgetByEvent(type, slot, "s", "ring", inner);
  EXPECT_EQ(type, nullptr);
  EXPECT_EQ(slot, -1);
}

TEST_F(Scope, StatusesAndMessagesNearestFirstByKind) {
  // A second "m", a FastMover in root slot 3, so statuses are gathered from both levels.
  declareClass(root, 3, &FastMover::typeInfo, "m");
  StatusDesc statuses;
  queries.findGadgetsByStatusOrMsg(statuses, word("m"), "isMoving", inner, EIT_STATUS);
  // m (1), then m (3: its own declaration, then its parent's).
  EXPECT_EQ(matches(statuses), "[1 -] [3 eFloat] [3 -] ");
  StatusDesc messages;
  queries.findGadgetsByStatusOrMsg(messages, word("m"), "go", root, EIT_MESSAGE);
  // From the root, Inner's m is out of sight, so only slot 3 answers.
  EXPECT_EQ(matches(messages), "[3 eFloat] ");

  const std::vector<std::pair<EnumItemType, std::pair<const char*, const char*>>> misses = {
      {EIT_MESSAGE, {"m", "isMoving"}},  // a status is no message
      {EIT_STATUS, {"m", "go"}},
      {EIT_STATUS, {"ctrl", "isMoving"}},  // declared before the group
  };
  // Each miss throws a CompileError whose text gives the kind, the full key and the token's place.
  for (const auto& miss : misses) {
    StatusDesc none;
    try {
      queries.findGadgetsByStatusOrMsg(none, word(miss.second.first), miss.second.second, inner, miss.first);
      ADD_FAILURE() << miss.second.second << " found";
    } catch (const CompileError& e) {
      EXPECT_EQ(e.text, std::string(miss.first == EIT_STATUS ? "status " : "msg ") + miss.second.first + "." +
                            miss.second.second + " not exported by any gadget. @ door.def(3): " + miss.second.first);
    }
  }
}

TEST_F(Scope, StaticGadgetsAreAskedAsInstancesAfterTheWalk) {
  // Asked once with the start-up pool, the same queries then see the new one.
  StatusDesc first;
  queries.findGadgetsByStatusOrMsg(first, word("rnd"), "random", inner, EIT_STATUS);
  // "rnd" comes from the pool that is filled at start-up.
  EXPECT_EQ(matches(first), "[-1 eFloat rnd static] ");
  // The pool holds no counts: the test keeps its gadgets and empties the
  // pool, then puts the start-up gadgets back.
  struct PoolGuard {
    PoolGuard() { StaticPool::clear(); }
    ~PoolGuard() {
      StaticPool::clear();
      linkScriptLibrary();
    }
  } guard;
  eRef<FastMover> cam = new FastMover;
  cam->setName(eString("m"));
  eRef<Watcher> eye = new Watcher;
  eye->setName(eString("eye"));
  // cam is named m like Inner's gadget, and eye is a Watcher, which declares its status only when
  // asked as an instance.
  StaticPool::add(cam);
  StaticPool::add(eye);
  StatusDesc moving;
  queries.findGadgetsByStatusOrMsg(moving, word("m"), "isMoving", inner, EIT_STATUS);
  // Inner's m comes first, then the pooled FastMover's own isMoving and its parent's.
  EXPECT_EQ(matches(moving), "[1 -] [-1 eFloat m static] [-1 - m static] ");
  StatusDesc seen;
  queries.findGadgetsByStatusOrMsg(seen, word("eye"), "isSeen", root, EIT_STATUS);
  EXPECT_EQ(matches(seen), "[-1 eFloat eye static] ");
}

TEST_F(Scope, NinetySixStatusesFromOneReusedBuffer) {
  declareClass(inner, 3, &Siren::typeInfo, "s");
  for (int c = 32; c < 128; ++c) {
    const char name[2] = {char(c), 0};
    StatusDesc desc;
    // The Siren in slot 3 answers through its group "key", and the pooled gadget named key
    // follows.
    queries.findGadgetsByStatusOrMsg(desc, word("key"), name, inner, EIT_STATUS);
    // The pooled Key gadget declares the same statuses after the walk.
    ASSERT_EQ(matches(desc), "[3 -] [-1 - key static] ") << c;
  }
}

TEST_F(Scope, ShiftParametersOfEveryVisibleGadget) {
  declareClass(root, 3, &Probe::typeInfo, "p");
  StatusDesc desc;
  queries.enumShifts(desc, inner);
  // Inner's own gadget, then Base's inherited one, then root's out; the Probe p adds nothing.
  EXPECT_EQ(matches(desc), "[1 eFloatPair] [2 eFloatPair] [0 eFloatPair] ");
  StatusDesc alone;
  queries.enumShifts(alone, base);
  // Base was made with no parent state, so only its own gadget is seen.
  EXPECT_EQ(matches(alone), "[2 eFloatPair] ");
}

TEST_F(Scope, GadgetByNameTheOutermostMatchWins) {
  declareClass(root, 3, &Mover::typeInfo, "m");
  declareClass(root, 4, &Probe::typeInfo, "p");
  declareClass(inner, 5, &Pinger::typeInfo, "p");
  // Both "m" are Movers, so asking for a FastMover under "m" gives -1, though base in slot 2 is
  // one.
  const std::vector<std::pair<std::pair<const char*, const eTypeInfo*>, int32_t>> cases = {
      {{"m", &Mover::typeInfo}, 3},
      {{"m", &Gadget::typeInfo}, 3},
      {{"m", &FastMover::typeInfo}, -1},
      {{"base", &Mover::typeInfo}, 2},       // a derived class fits
      {{"ctrl", &Mover::typeInfo}, 3},       // a declared name: the last mover declaring it
      {{"p", &Pinger::typeInfo}, 5},         // the outer one is no Pinger
      {{"p", &Probe::typeInfo}, 4},
      {{"nobody", &Gadget::typeInfo}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(queries.findGadgetByName(c.first.first, c.first.second, inner), c.second) << c.first.first;
}

TEST(InterfaceQueriesTest, NodeMessagesWithTheActorsFallbacks) {
  TestQueries queries;
  const std::vector<std::pair<std::pair<const eTypeInfo*, const char*>, std::string>> cases = {
      {{&eNode::typeInfo, "show"}, "[-3 -] "},
      {{&ePivot::typeInfo, "play"}, "[-3 -] [-3 eFloat] "},
      {{&Actor::typeInfo, "test"}, "[-3 -] [-3 Gadget] [-3 eNode] "},
      {{&Actor::typeInfo, "show"}, "[-3 -] "},
      {{&Actor::typeInfo, "hit"}, "[-2 -] [-2 eNode] [-2 Gadget] [-2 eString2] [-2 eFloat] "},
  };
  for (const auto& c : cases) {
    StatusDesc desc;
    // Each message on the class yields one match per parameter form, in the order the cases list
    // them.
    queries.enumNodeMsgParams(desc, word(c.first.second), c.first.first);
    EXPECT_EQ(matches(desc), c.second) << c.first.first->name << "." << c.first.second;
  }
  StatusDesc none;
  try {
    // ePivot does not take "hit", so the query throws a CompileError naming the class.
    queries.enumNodeMsgParams(none, word("hit"), &ePivot::typeInfo);
    ADD_FAILURE() << "a pivot takes hit";
  } catch (const CompileError& e) {
    EXPECT_EQ(e.text, "msg hit not exported by ePivot. @ door.def(3): hit");
  }
}

TEST(InterfaceQueriesTest, ConstantsBecomeTheirValueText) {
  InterfaceQueries queries;
  struct Case {
    const eTypeInfo* type;
    const char* name;
    PropertyTypeEnum result;
    const char* text;
  };
  // FastMover's 7 hides Mover's 3, Flags keeps the first NO_COLLIDE, and floats come out with six
  // decimals.
  const Case cases[] = {
      {&Mover::typeInfo, "FAST", PT_INT, "3"},       {&Mover::typeInfo, "HALF", PT_FLOAT, "0.500000"},
      {&Mover::typeInfo, "SLOW", PT_NONE, "SLOW"},   {&FastMover::typeInfo, "FAST", PT_INT, "7"},
      {&Flags::typeInfo, "NO_COLLIDE", PT_INT, "64"}, {&Flags::typeInfo, "DRAG", PT_FLOAT, "-1.250000"},
      {&Flags::typeInfo, "DEFAULT", PT_INT, "-1"},    {&Other::typeInfo, "FAST", PT_NONE, "FAST"},
  };
  // A desktop locale writes a decimal comma; the value text never has one.
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  // If the locale is not installed, the assertion stops the test before anything has changed.
  ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8"));
  for (const Case& c : cases) {
    eString name(c.name);
    EXPECT_EQ(queries.findConst(name, c.type), c.result) << c.type->name << " " << c.name;
    // A found constant's name is replaced by its value text; an unknown one keeps its name.
    EXPECT_STREQ(name.c_str(), c.text) << c.type->name << " " << c.name;
  }
  // The saved locale is restored so later tests format numbers as before.
  std::setlocale(LC_ALL, locale.c_str());
}

TEST(InterfaceQueriesDeathTest, FatalQueries) {
  InterfaceQueries queries;
  eString name("NO_COLLIDE");
  // The constant "64" clashes with NO_COLLIDE's value text once that is turned into text.
  EXPECT_DEATH(queries.findConst(name, &BadFlags::typeInfo), "const 64 already enumerated in BadFlags\\.");
  eRef<State> s = new State(eString("s"), nullptr);
  declareClass(s, 0, &Mover::typeInfo, "m");
  StatusDesc desc;
  // An empty token as the prefix trips an internal check whose text holds the condition.
  EXPECT_DEATH(queries.findGadgetsByStatusOrMsg(desc, word(""), "isMoving", s, EIT_STATUS), "if \\( _prefix ==  \\)");
  // Without a compiler's own report, a compile error is the parser's fatal.
  EXPECT_DEATH(queries.findGadgetsByStatusOrMsg(desc, word("m"), "isStopped", s, EIT_STATUS),
               "ParserError: status m\\.isStopped not exported by any gadget\\.\ndoor\\.def\\(3\\): m");
  EXPECT_DEATH(queries.enumNodeMsgParams(desc, word("hit"), &eNode::typeInfo),
               "ParserError: msg hit not exported by eNode\\.\ndoor\\.def\\(3\\): hit");
}

}  // namespace
