/*
 * Tests the built-in gadgets Float, SessionFloat, Timer, Rnd, Log and Key: their declared
 * interfaces, their answers to messages and statuses, the shared static instances, and behaviour
 * across restart, begin and archive. Free helpers send a message, list a type's interface by
 * running its dispatcher with an eEnumMsg, and write a gadget into an archive at version 137 and
 * read it back. The Builtin fixture keeps the random seed and resets the built-in gadget state in
 * its destructor, because log switches and the generator are program-wide. TimerMachine adds an
 * actor whose root declares a timer and enters the default state A.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "jix/Float.h"
#include "jix/Key.h"
#include "jix/Log.h"
#include "jix/Namespace.h"
#include "jix/Rnd.h"
#include "jix/StaticPool.h"
#include "jix/Timer.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"
#include "script_fixtures.h"
#include "tests/support/stream_capture.h"

namespace {

// Returns the gadget's own answer: the tests expect 1 for a handled message and -1 otherwise.
int32_t send(Gadget* gadget, const char* name, eRefCounter* argument = nullptr) {
  eRef<eMsg> m = argument ? new eRefMsg(eString(name), argument) : new eMsg(eString(name));
  return gadget->handleMessage(m);
}

// The interface a class declares, as "name:" groups, "s:" statuses and "m:"
// messages with their argument classes, and the dispatcher's answer.
struct Interface : eEnumMsg {
  // Each entry ends with a space, so the text lists the interface in the order the dispatcher
  // reports it.
  void enumName(const char* name) override { text += std::string("name:") + name + " "; }
  void enumStatus(const char* name, const eTypeInfo* type) override { add("s:", name, type); }
  void enumMessage(const char* name, const eTypeInfo* type) override { add("m:", name, type); }
  void add(const char* kind, const char* name, const eTypeInfo* type) {
    // The argument class is added in parentheses only when the entry declares one.
    text += std::string(kind) + name + (type ? std::string("(") + type->name + ")" : std::string()) + " ";
  }
  std::string text;
};

// Runs the dispatcher with no object, only the enumerator. The answer differs by type, -1 for
// Float and Timer and 1 for Rnd, Log and Key, so the caller states the answer it expects.
std::string declared(const eTypeInfo& type, int32_t expectedAnswer) {
  Interface e;
  EXPECT_EQ(type.dispatcher(nullptr, &e), expectedAnswer) << type.name;
  return e.text;
}

// The gadget written into an archive and read back.
template <class T>
T* roundTrip(T* gadget) {
  eArchive out;
  out.beginSave(137, false);
  eObject* root = gadget;
  out.serializeObject(&root);
  out.SaveClose();
  // eKindCast yields null if the loaded object is not a T, so callers ASSERT the result before
  // using it.
  return eKindCast<T>(eArchive::loadObject(eArchiveImage{out.data(), out.length()}, 84, 137));
}

// The log switches and the generator are program state: every test leaves
// them as it found them.
struct Builtin : ::testing::Test {
  // Captured at construction, so the destructor can put back whatever seed the test found.
  uint32_t seed = g_randomSeed;
  ~Builtin() override {
    resetBuiltinGadgetState();
    g_randomSeed = seed;
  }
};
using BuiltinDeathTest = Builtin;

TEST_F(Builtin, InterfacesAsDeclared) {
  EXPECT_EQ(declared(Float::typeInfo, -1),
            "m:inc m:dec m:incT m:decT m:print m:set(eFloat) m:set(Float) m:add(eFloat) m:add(Float) m:sub(eFloat) "
            "m:sub(Float) m:mul(eFloat) m:mul(Float) m:div(eFloat) m:div(Float) s:eq(eFloat) s:eq(Float) s:ne(eFloat) "
            "s:ne(Float) s:lt(eFloat) s:lt(Float) s:gt(eFloat) s:gt(Float) s:le(eFloat) s:le(Float) s:ge(eFloat) "
            "s:ge(Float) ");
  // SessionFloat declares exactly Float's interface.
  EXPECT_EQ(declared(SessionFloat::typeInfo, -1), declared(Float::typeInfo, -1));
  EXPECT_EQ(declared(Timer::typeInfo, -1),
            "name:timer m:disableTimer m:enableTimer m:print m:set(eFloat) s:elapsed(eFloat) s:elapsed(Float) ");
  EXPECT_EQ(declared(Rnd::typeInfo, 1),
            "name:rnd m:chooseNumber(eFloat) m:printChosenNumber s:random(eFloat) s:isChoosenNumber(eFloat) ");
  EXPECT_EQ(declared(Log::typeInfo, 1), "m:print(eFloat) m:print(eIntMsg) m:print(eString2) m:print(Gadget) ");
  // Key: one status per character from space to 127, each without argument.
  std::string keys = "name:key ";
  // Key lists one status for each character code from 32 through 127, and none takes an argument.
  for (int c = 32; c < 128; ++c) keys += std::string("s:") + char(c) + " ";
  EXPECT_EQ(declared(Key::typeInfo, 1), keys);
  // The names the constructors give.
  for (const auto& [type, name] : std::vector<std::pair<const eTypeInfo*, const char*>>{
           {&Float::typeInfo, ""}, {&Timer::typeInfo, "timer"}, {&Key::typeInfo, "key"},
           {&Rnd::typeInfo, "rnd"}, {&Log::typeInfo, "log"}}) {
    // factory builds a fresh instance; the expected names show Float starts unnamed while the
    // others name themselves.
    eRef<Gadget> g = static_cast<Gadget*>(type->factory());
    EXPECT_STREQ(g->_name.c_str(), name) << type->name;
  }
}

TEST_F(Builtin, StaticGadgetsAreOneInstanceForEveryActor) {
  eCloner cloner(1);
  const std::pair<Gadget*, const char*> shared[] = {
      {staticInstance<Log>(), "log"}, {staticInstance<Key>(), "key"}, {staticInstance<Rnd>(), "rnd"}};
  for (const auto& [g, name] : shared) {
    // Cloning a static instance returns the same pointer, so every actor shares it.
    EXPECT_EQ(cloner.clone(g), g) << name;
    // A holder's release does not end it.
    { eRef<Gadget> holder = g; }
    EXPECT_EQ(g->_name, eString(name));
  }
  EXPECT_EQ(staticInstance<Log>(), shared[0].first);
  // A variable's copy is new and starts from the constructor's state.
  eRef<Float> f = new Float;
  f->setName(eString("counter"));
  f->_value = 4;
  // A Float clone is a new object that copies the name but starts from value 0, not 4.
  eRef<Float> copy = eKindCast<Float>(cloner.clone(f));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), f.get());
  EXPECT_EQ(copy->_name, eString("counter"));
  EXPECT_EQ(copy->_value, 0);
}

TEST_F(Builtin, FloatArithmetic) {
  eRef<Float> f = new Float;
  eRef<SessionFloat> other = new SessionFloat;
  other->_value = 4;
  struct Case {
    const char* message;
    eRefCounter* argument;
    float start;
    float result;
  } cases[] = {
      {"inc", nullptr, 1, 2},         {"dec", nullptr, 1, 0},          {"set", new eFloat(7), 1, 7},
      {"set", other, 1, 4},           {"add", new eFloat(2.5f), 1, 3.5f}, {"sub", new eFloat(3), 1, -2},
      {"sub", other, 10, 6},          {"mul", new eFloat(3), 2, 6},    {"div", new eFloat(4), 2, 0.5f},
      {"div", other, -8, -2},
  };
  for (const Case& c : cases) {
    // hold owns the argument, so each new eFloat is released at the end of its iteration.
    eRef<eRefCounter> hold = c.argument;
    f->_value = c.start;
    EXPECT_EQ(send(f, c.message, c.argument), 1) << c.message;
    EXPECT_EQ(f->_value, c.result) << c.message << " from " << c.start;
  }
  // Arguments of other classes, or none, leave the value alone.
  f->_value = 1;
  eRef<eString2> text = new eString2(eString("2"));
  eRef<Probe> probe = new Probe;
  // A wrong argument class, no argument or an unknown message all answer -1, and the value stays
  // 1.
  EXPECT_EQ(send(f, "set", text), -1);
  EXPECT_EQ(send(f, "add", probe), -1);
  EXPECT_EQ(send(f, "mul"), -1);
  EXPECT_EQ(send(f, "pow", new eFloat(2)), -1);
  EXPECT_EQ(f->_value, 1);

  // "incT" and "decT" step by the current scene's last step.
  eScene* previous = eScene::getCurrent();
  {
    eRef<eScene> scene = new eScene;
    // The new scene is current, and incT and decT step by its last step of 0.75: 1 + 0.75 gives
    // 1.75, and two decT steps give 0.25.
    scene->_lastStep = 0.75f;
    EXPECT_EQ(send(f, "incT"), 1);
    EXPECT_EQ(f->_value, 1.75f);
    EXPECT_EQ(send(f, "decT"), 1);
    EXPECT_EQ(send(f, "decT"), 1);
    EXPECT_EQ(f->_value, 0.25f);
  }
  // The scene has been released by the closing brace; the old current scene is restored so later
  // tests see it.
  eScene::setCurrent(previous);
}

TEST_F(Builtin, FloatComparisonsIncludingNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value, x;
    const char* answers;  // eq ne lt gt le ge
  } cases[] = {
      {2, 2, "100011"},
      {1, 2, "011010"},
      {3, 2, "010101"},
      {nan, 2, "010000"},
      {2, nan, "010000"},
  };
  const char* names[] = {"eq", "ne", "lt", "gt", "le", "ge"};
  eRef<Float> f = new Float;
  eRef<SessionFloat> variable = new SessionFloat;
  for (const Case& c : cases) {
    f->_value = c.value;
    variable->_value = c.x;
    eRef<eFloat> box = new eFloat(c.x);
    std::string byBox, byVariable;
    for (const char* name : names) {
      // An eFloat and a SessionFloat holding the same number must give identical answers.
      byBox += f->status(eString(name), box) ? '1' : '0';
      byVariable += f->status(eString(name), variable) ? '1' : '0';
    }
    EXPECT_EQ(byBox, c.answers) << c.value << " against " << c.x;
    EXPECT_EQ(byVariable, c.answers) << c.value << " against a SessionFloat of " << c.x;
  }
}

TEST_F(BuiltinDeathTest, FloatErrors) {
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  // The group gives the path "level::door" in the error message, and begin ties the Float to that
  // actor.
  Actor* door = new Actor(eString("door"), level);
  eRef<Float> f = new Float;
  f->setName(eString("counter"));
  f->begin(door, nullptr);
  // Dividing by zero is fatal and names the actor's path and the Float's name.
  EXPECT_DEATH(send(f, "div", new eFloat(0)), "Division by zero: level::door / Float: counter");
  eRef<eFloat> two = new eFloat(2);
  eRef<eString2> text = new eString2(eString("2"));
  // Unlike Timer, which answers false, Float treats a missing or wrong argument and an unknown
  // status as fatal.
  EXPECT_DEATH(f->status(eString("eq"), nullptr), "Undefined status eq");
  EXPECT_DEATH(f->status(eString("eq"), text), "Undefined status eq");
  EXPECT_DEATH(f->status(eString("same"), two), "Undefined status same");
}

TEST_F(Builtin, FloatLifeAcrossBeginRestartAndArchive) {
  eRef<Float> f = new Float;
  eRef<SessionFloat> session = new SessionFloat;
  for (Float* g : {f.get(), static_cast<Float*>(session.get())}) {
    g->_value = 3;
    // On a level restart a Float goes back to 0 and a SessionFloat keeps its value.
    g->restart();
  }
  EXPECT_EQ(f->_value, 0) << "a level restart zeroes a Float";
  EXPECT_EQ(session->_value, 3) << "and keeps a SessionFloat";

  // The archived value comes back with the gadget, and begin replaces it by 0.
  session->setName(eString("score"));
  // The archive keeps both name and value; begin then sets the value to 0.
  eRef<SessionFloat> back = roundTrip(session.get());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->_name, eString("score"));
  EXPECT_EQ(back->_value, 3);
  eRef<Actor> actor = new Actor(eString("hero"), nullptr);
  back->begin(actor, nullptr);
  EXPECT_EQ(back->_value, 0);
}

// root declares the timer (slot 0); children A (default) and B.
struct TimerMachine : Builtin {
  eRef<Actor> actor = new Actor(eString("hero"), nullptr);
  eRef<Namespace> root = new Namespace(eString("hero"));
  Timer* timer = new Timer;
  State* a = child(root, "A");
  State* b = child(root, "B");
  ExecContext context{actor};

  TimerMachine() {
    // A is the default, so root->enterFrom enters A, and the timer starts counting from that
    // entry.
    a->_default = true;
    declare(root, actor, 0, timer, "timer");
    actor->_script = root;
    timer->begin(actor, root);
    root->enterFrom(nullptr, context);
  }
  void run(float step, int32_t frames) {
    // Each update adds the actor's last step while the timer runs: 4 frames of 0.5 give 2.
    actor->_lastStep = step;
    for (int32_t i = 0; i < frames; ++i) timer->update(*actor);
  }
  bool elapsed(eRefCounter* x) {
    // Owns the argument so it is released after the status call.
    eRef<eRefCounter> hold = x;
    return timer->status(eString("elapsed"), x);
  }
};

TEST_F(TimerMachine, ElapsedCountsFromEachStateEntry) {
  run(0.5f, 4);
  EXPECT_EQ(timer->_elapsed, 2);
  // elapsed(x) holds when the elapsed time is at least x: 2 against 2 holds, 2.5 does not, and a
  // Float of 1 does.
  EXPECT_TRUE(elapsed(new eFloat(2))) << "x equal to the elapsed time";
  EXPECT_FALSE(elapsed(new eFloat(2.5f)));
  Float* limit = new Float;
  limit->_value = 1;
  EXPECT_TRUE(elapsed(limit));
  EXPECT_FALSE(elapsed(new eString2(eString("1")))) << "an argument of another class";
  EXPECT_FALSE(elapsed(nullptr));
  EXPECT_FALSE(timer->status(eString("running"), nullptr)) << "unknown statuses answer false";

  // Entering another state of the owner starts it from 0 again.
  ShiftRequest request;
  // Entering B from A resets the elapsed time to 0; 3 frames of 1 then give 3.
  EXPECT_TRUE(a->shift(b, root, context, &request));
  EXPECT_EQ(timer->_elapsed, 0);
  run(1, 3);
  EXPECT_EQ(timer->_elapsed, 3);
}

TEST_F(TimerMachine, MessagesStopSetAndRunIt) {
  EXPECT_EQ(send(timer, "disableTimer"), 1);
  run(1, 5);
  EXPECT_EQ(timer->_elapsed, 0) << "a disabled timer stands still";
  EXPECT_EQ(send(timer, "enableTimer"), 1);
  run(1, 2);
  EXPECT_EQ(timer->_elapsed, 2);

  send(timer, "disableTimer");
  // set also restarts a disabled timer: 10, plus one step of 1, gives 11.
  EXPECT_EQ(send(timer, "set", new eFloat(10)), 1);
  run(1, 1);
  EXPECT_EQ(timer->_elapsed, 11) << "set runs the timer from the given time";
  Float* f = new Float;
  // set takes an eFloat only; a Float, no argument or the unknown "reset" answer -1 and leave 11
  // in place.
  EXPECT_EQ(send(timer, "set", f), -1) << "set takes an eFloat only";
  EXPECT_EQ(send(timer, "set"), -1);
  EXPECT_EQ(send(timer, "reset"), -1);
  EXPECT_EQ(timer->_elapsed, 11);

}

TEST_F(Builtin, TimerArchivesRunningAndElapsed) {
  eRef<Timer> timer = new Timer;
  timer->_running = true;
  timer->_elapsed = 11;
  eRef<Timer> back = roundTrip(timer.get());
  ASSERT_TRUE(back);
  // The name "timer" comes back with the loaded Timer.
  EXPECT_STREQ(back->_name.c_str(), "timer");
  EXPECT_TRUE(back->_running);
  EXPECT_EQ(back->_elapsed, 11);
}

TEST_F(Builtin, PrintingFollowsTheLogSwitch) {
  eRef<Float> f = new Float;
  f->setName(eString("counter"));
  f->_value = 2.5f;
  eRef<Timer> timer = new Timer;
  timer->_elapsed = 1.0f / 3;
  eRef<Rnd> rnd = new Rnd;
  rnd->_chosenNumber = 4;
  auto printAll = [&] {
    StreamCapture out(std::cout);
    EXPECT_EQ(send(f, "print"), 1);
    EXPECT_EQ(send(timer, "print"), 1);
    EXPECT_EQ(send(rnd, "printChosenNumber"), 1);
    return out.text();
  };
  // With the log switch off, all three print messages still answer 1 but write nothing.
  EXPECT_EQ(printAll(), "");
  eRef<eMsg> option = new eRefMsg(eString("parseOption"), new eString2(eString("-loglog")));
  // "-loglog" turns on printing but not the actor context prefix.
  EXPECT_TRUE(broadcastToClasses(option));
  EXPECT_TRUE(scriptLogOn);
  EXPECT_FALSE(scriptLogActorContext);
  EXPECT_EQ(printAll(), "Float::print: counter: 2.5\nTimer::value : 0.333333\nRnd::_choosenNumber : 4\n");
}

TEST_F(Builtin, LogPrintsWithItsPrefix) {
  // Log is the shared static instance, and its output depends on the message's sender.
  Log* log = staticInstance<Log>();
  eRef<Float> f = new Float;
  f->_value = -1.5f;
  eRef<Probe> probe = new Probe;
  eRef<Actor> actor = new Actor(eString("door1"), nullptr);
  actor->_script = new Namespace(eString("Door"));
  auto print = [&](eRefCounter* argument, eObject* sender, int32_t answer) {
    eRef<eRefCounter> hold = argument;
    eRefMsg m(eString("print"), argument);
    m._sender = sender;
    StreamCapture out(std::cout);
    EXPECT_EQ(log->handleMessage(&m), answer);
    return out.text();
  };
  // With the switch off, print answers -1 and writes nothing.
  EXPECT_EQ(print(new eString2(eString("hello")), actor, -1), "") << "silent without the switch";

  eRef<eString2> other = new eString2(eString("-logloga"));
  // "-logloga" is not an accepted option: it answers -1 and leaves the switch off, while
  // "-loglogac" answers 1 and turns on both printing and the actor context.
  EXPECT_EQ(Log::typeInfo.dispatcher(nullptr, eRef<eMsg>(new eRefMsg(eString("parseOption"), other))), -1);
  EXPECT_FALSE(scriptLogOn);
  eRef<eString2> ac = new eString2(eString("-loglogac"));
  EXPECT_EQ(Log::typeInfo.dispatcher(nullptr, eRef<eMsg>(new eRefMsg(eString("parseOption"), ac))), 1);
  EXPECT_TRUE(scriptLogOn && scriptLogActorContext);

  // An actor sender prefixes its script's name and "::". A sender that is no actor, or none at
  // all, gives "** ". A Probe argument is refused with a message and -1.
  EXPECT_EQ(print(new eString2(eString("hello")), actor, 1), "Door::hello\n");
  EXPECT_EQ(print(new eString2(eString("hello")), probe, 1), "** hello\n") << "a sender that is no actor";
  EXPECT_EQ(print(f, nullptr, 1), "** -1.5\n");
  EXPECT_EQ(print(new eFloat(0.1f), actor, 1), "Door::0.1\n");
  EXPECT_EQ(print(probe, actor, -1), "log.print: unknown type: Probe\n");
  // Only object messages print.
  eMsg bare(eString("print"));
  // A message without an object, or any message other than print, answers -1.
  EXPECT_EQ(log->handleMessage(&bare), -1);
  eRef<eFloat> x = new eFloat(1);
  EXPECT_EQ(send(log, "write", x), -1);
}

TEST_F(BuiltinDeathTest, KeySeesEachToggleOnce) {
  Key* key = staticInstance<Key>();
  const uint8_t saved = getDebugKeyCount('a');
  // The status reads on for an odd press count and consumes it: the first read is true, the next
  // is false and the count is 0.
  setDebugKeyCount('a', 3);  // odd: the toggle is on
  EXPECT_TRUE(key->status(eString("a"), nullptr));
  EXPECT_FALSE(key->status(eString("a"), nullptr));
  EXPECT_EQ(getDebugKeyCount('a'), 0);
  pressDebugKey('a');
  pressDebugKey('a');
  EXPECT_FALSE(key->status(eString("a"), nullptr)) << "an even count is off";
  // The key count is program state, so the test restores it. A message to Key answers -1, and a
  // status name other than one character is fatal.
  setDebugKeyCount('a', saved);
  EXPECT_EQ(send(key, "a"), -1);
  EXPECT_DEATH(key->status(eString("ab"), nullptr), "Undefined status ab");
  EXPECT_DEATH(key->status(eString(""), nullptr), "Undefined status ");
}

TEST_F(BuiltinDeathTest, RndDrawsFromTheSharedGenerator) {
  Rnd* rnd = staticInstance<Rnd>();
  for (float x : {1.0f, 0.5f, 0.0f, -3.0f}) {
    eRef<eFloat> box = new eFloat(x);
    bool always = true;
    // random(x) held in every one of 200 draws for x of 1, 0.5, 0 and -3.
    for (int i = 0; i < 200; ++i) always = always && rnd->status(eString("random"), box);
    EXPECT_TRUE(always) << "random(" << x << ")";
  }
  // random(4) holds about one time in four.
  eRef<eFloat> four = new eFloat(4);
  int32_t hits = 0;
  for (int i = 0; i < 4000; ++i) hits += rnd->status(eString("random"), four);
  EXPECT_NEAR(hits, 1000, 150);
  // The edge: a product of exactly 1 holds, the next float above it not.
  g_randomSeed = 18;
  const float r = nextRandom();
  auto product = [r](float x) { return float(double(r) * double(x)); };
  float edge = 1.0f / r;
  while (product(edge) > 1.0f) edge = std::nextafter(edge, 0.0f);
  while (product(std::nextafter(edge, INFINITY)) <= 1.0f) edge = std::nextafter(edge, INFINITY);
  ASSERT_EQ(product(edge), 1.0f);
  for (const auto& [x, holds] : {std::pair{edge, true}, std::pair{std::nextafter(edge, INFINITY), false}}) {
    g_randomSeed = 18;
    eRef<eFloat> box = new eFloat(x);
    EXPECT_EQ(rnd->status(eString("random"), box), holds) << x;
  }

  std::set<int32_t> seen;
  for (int i = 0; i < 600; ++i) {
    // chooseNumber(6) yields whole numbers 0 to 5, and all six appear in 600 draws.
    EXPECT_EQ(send(rnd, "chooseNumber", new eFloat(6)), 1);
    seen.insert(rnd->_chosenNumber);
  }
  EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2, 3, 4, 5}));

  // Each draw advances the one sequence: from 18, r = 0.00148621504 first.
  g_randomSeed = 18;
  EXPECT_EQ(send(rnd, "chooseNumber", new eFloat(1000)), 1);
  // 0.00148621504 times 1000 is 1.486, chosen as 1.
  EXPECT_EQ(rnd->_chosenNumber, 1);
  EXPECT_EQ(g_randomSeed, 6383245u);
  rnd->_chosenNumber = 2;
  struct Case {
    float x;
    bool chosen;
  } cases[] = {{2, true}, {2.9f, true}, {3, false}, {-2, false}, {std::nanf(""), false}};
  for (const Case& c : cases) {
    eRef<eFloat> box = new eFloat(c.x);
    EXPECT_EQ(rnd->status(eString("isChoosenNumber"), box), c.chosen) << c.x;
  }
  // A product beyond the int range is held at its end instead of overflowing.
  g_randomSeed = 18;
  EXPECT_EQ(send(rnd, "chooseNumber", new eFloat(1e30f)), 1);
  EXPECT_EQ(rnd->_chosenNumber, INT32_MAX);
  EXPECT_EQ(send(rnd, "chooseNumber", new eFloat(-1e30f)), 1);
  EXPECT_EQ(rnd->_chosenNumber, INT32_MIN);

  // Arguments are eFloats only.
  rnd->_chosenNumber = 3;
  eRef<Float> variable = new Float;
  variable->_value = 6;
  // A Float instead of an eFloat, or no argument, answers -1 and leaves 3 chosen; as statuses the
  // same mistakes, and unknown statuses, are fatal.
  EXPECT_EQ(send(rnd, "chooseNumber", variable), -1);
  EXPECT_EQ(send(rnd, "chooseNumber"), -1);
  EXPECT_EQ(rnd->_chosenNumber, 3);
  EXPECT_DEATH(rnd->status(eString("random"), variable), "Undefined status random");
  EXPECT_DEATH(rnd->status(eString("isChoosenNumber"), nullptr), "Undefined status isChoosenNumber");
  eRef<eFloat> one = new eFloat(1);
  EXPECT_DEATH(rnd->status(eString("chance"), one), "Undefined status chance");
}

}  // namespace
