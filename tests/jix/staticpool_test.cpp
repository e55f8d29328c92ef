#include <gtest/gtest.h>

#include "jix/Key.h"
#include "jix/Log.h"
#include "jix/Rnd.h"
#include "jix/ScriptLibrary.h"
#include "jix/ScriptWarnings.h"
#include "jix/StaticPool.h"
#include "script_fixtures.h"

namespace {

// Registration at start-up fills the first slots with the script library's
// static gadgets, in this order.
TEST(StaticPoolStartup, LogKeyAndRndTakeTheFirstSlots) {
  EXPECT_EQ(StaticPool::count(), 3);
  EXPECT_EQ(StaticPool::at(0), staticInstance<Log>());
  EXPECT_EQ(StaticPool::at(1), staticInstance<Key>());
  EXPECT_EQ(StaticPool::at(2), staticInstance<Rnd>());
  EXPECT_EQ(StaticPool::indexOfType(&Rnd::typeInfo), 2);
  EXPECT_EQ(StaticPool::indexOfName("key"), 1);
  // A second start-up in one process (the program's entry in a test) adds nothing.
  linkScriptLibrary();
  EXPECT_EQ(StaticPool::count(), 3);
}

// The pool holds no counts: the test keeps its gadgets and empties the pool,
// then puts the start-up gadgets back.
struct Pool : ::testing::Test {
  Pool() { StaticPool::clear(); }
  ~Pool() override {
    StaticPool::clear();
    linkScriptLibrary();
  }
  eRef<Probe> log = named(new Probe, "log");
  eRef<Other> key = named(new Other, "key");

  template <class T>
  static T* named(T* g, const char* name) {
    g->setName(eString(name));
    return g;
  }
};

TEST_F(Pool, RestartAllRestartsEachGadgetOnce) {
  eRef<Pinger> rnd = named(new Pinger, "rnd");
  EXPECT_EQ(StaticPool::add(log), 0);
  EXPECT_EQ(StaticPool::add(key), 1);
  EXPECT_EQ(StaticPool::add(rnd), 2);
  StaticPool::restartAll();
  EXPECT_EQ(log->restarts, 1);
  EXPECT_EQ(rnd->restarts, 1);
  StaticPool::restartAll();
  EXPECT_EQ(log->restarts, 2);
}

TEST_F(Pool, BeginEndAndSearchesGoInSlotOrder) {
  eRef<Pinger> rnd = named(new Pinger, "rnd");
  StaticPool::add(log);
  StaticPool::add(key);
  StaticPool::add(rnd);
  Probe::begun.clear();
  StaticPool::beginAll();
  EXPECT_EQ(Probe::begun, "log rnd ");
  EXPECT_EQ(log->_owner, nullptr);
  StaticPool::endAll();
  EXPECT_EQ(log->ends, 1);
  EXPECT_EQ(rnd->ends, 1);
  EXPECT_EQ(StaticPool::indexOf(rnd), 2);
  EXPECT_EQ(StaticPool::indexOfName("key"), 1);
  EXPECT_EQ(StaticPool::indexOfName("Key"), -1);
  // A class is the gadget's own: Pinger derives from Probe, yet is apart.
  EXPECT_EQ(StaticPool::indexOfType(&Pinger::typeInfo), 2);
  EXPECT_EQ(StaticPool::indexOfType(&Gadget::typeInfo), -1);
}

TEST_F(Pool, DuplicatesAndOverflowAreFatal) {
  StaticPool::add(log);
  StaticPool::add(key);
  EXPECT_DEATH(StaticPool::add(log), "StaticPool: gadget log \\[Probe\\] already registered \\(object duplication\\)\\.");
  eRef<Pinger> secondLog = named(new Pinger, "log");
  EXPECT_DEATH(StaticPool::add(secondLog),
               "StaticPool: gadget log \\[Pinger\\] already registered \\(name duplication\\)\\.");
  eRef<Probe> probe = named(new Probe, "other");
  EXPECT_DEATH(StaticPool::add(probe), "StaticPool: gadget other \\[Probe\\] already registered \\(type duplication\\)\\.");
}

// A gadget of a class of its own: each instance answers its own record.
class OwnClass : public Gadget {
 public:
  explicit OwnClass(int i)
      : _record(kNames[i], 0x7E5A0100u + i, &Gadget::typeInfo, nullptr, noHandler, false, eCreation::plain) {
    setName(eString::format("g%i", i));
  }
  const eTypeInfo* getTypeInfo() const override { return &_record; }

  static constexpr const char* kNames[] = {"c0", "c1", "c2",  "c3",  "c4",  "c5",  "c6",  "c7", "c8",
                                           "c9", "c10", "c11", "c12", "c13", "c14", "c15", "c16"};
  eTypeInfo _record;
};

TEST_F(Pool, TheSeventeenthGadgetIsFatal) {
  StaticPool::clear();
  eRef<Gadget> gadgets[StaticPool::MAX_INSTANCES + 1];
  for (int i = 0; i < StaticPool::MAX_INSTANCES + 1; ++i) gadgets[i] = new OwnClass(i);
  for (int i = 0; i < StaticPool::MAX_INSTANCES; ++i) EXPECT_EQ(StaticPool::add(gadgets[i]), i);
  EXPECT_DEATH(StaticPool::add(gadgets[StaticPool::MAX_INSTANCES]),
               "StaticPool: too many gadgets in pool \\[increase MAX_INSTANCES\\(16\\)\\]; gadget: g16 \\[c16\\]");
}

}  // namespace

namespace {

TEST(ScriptWarnings, GadgetWarningsCountAndTheLimitStops) {
  scriptWarningCount = 0;
  checkScriptWarnings();
  eRef<Probe> probe = new Probe;
  probe->warning("%s", "");
  EXPECT_EQ(scriptWarningCount, 1);
  EXPECT_DEATH(checkScriptWarnings(), "Too many warnings, 1\\.");
  scriptWarningCount = 0;
}

}  // namespace
