// Script floats bound to the game's persistent floats, and the "-setpf"
// option that sets a slot's default for the next new game.
#include <gtest/gtest.h>

#include <clocale>
#include <iostream>
#include <string>

#include "core/lang/TypeInfo.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/PersistentFloatRef.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/support/stream_capture.h"
#include "zib2/game/LevelList.h"

namespace {

// theGame put back after each test.
class PersistentFloatTest : public GadgetSceneTest {
 protected:
  // theGame is global; each test swaps in a fresh eLevelList and TearDown restores the saved one,
  // so slot writes do not leak between tests.
  void SetUp() override {
    GadgetSceneTest::SetUp();
    saved = theGame;
    theGame = eLevelList();
  }
  void TearDown() override {
    theGame = saved;
    GadgetSceneTest::TearDown();
  }
  ePersistentFloatRef* makeRef(const char* name, int32_t id) {
    // The slot number goes into the script as the pf.ID property, and makeActor makes and begins
    // the actor.
    const std::string script = std::string("?actor Keeper { gadget ePersistentFloatRef pf prop pf.ID = ") +
                               std::to_string(id) + " default state Idle { } }";
    return gadgetOf<ePersistentFloatRef>(makeActor(name, script));
  }
  // Sends a message carrying an eFloat payload, as add and set need; the overload below sends one
  // with no payload.
  static int32_t tell(ePersistentFloatRef* ref, const char* name, float argument) {
    eRef<eMsg> m = new eRefMsg(eString(name), new eFloat(argument));
    return ref->handleMessage(m);
  }
  static int32_t tell(ePersistentFloatRef* ref, const char* name) {
    eRef<eMsg> m = new eMsg(eString(name));
    return ref->handleMessage(m);
  }
  // Status queries such as eq and gt compare the slot's value against argument.
  static bool is(ePersistentFloatRef* ref, const char* status, float argument) {
    eRef<eFloat> value = new eFloat(argument);
    return ref->status(eString(status), value);
  }

  eLevelList saved;
};

// The process locale for a scope, as a desktop session would set it.
struct PersistentLocaleScope {
  // The old locale name is copied into a std::string before switching, because the pointer
  // setlocale returns can be overwritten by the next call; taken records whether this machine has
  // the requested locale.
  explicit PersistentLocaleScope(const char* name)
      : before(std::setlocale(LC_ALL, nullptr)), taken(std::setlocale(LC_ALL, name) != nullptr) {}
  ~PersistentLocaleScope() { std::setlocale(LC_ALL, before.c_str()); }
  std::string before;
  bool taken;
};

// The option as the command line offers it: to every registered class.
bool offerOption(const char* text) {
  // The option text travels as an eString2 payload; broadcastToClasses reports whether some class
  // took it.
  eRef<eMsg> m = new eRefMsg(eString("parseOption"), new eString2(eString(text)));
  return broadcastToClasses(m);
}

TEST_F(PersistentFloatTest, SetOptionSetsTheDefaultWhateverTheLocale) {
  const struct {
    const char* option;
    int32_t slot;
    float value;
    const char* line;
  } cases[] = {
      {"-setpf5=2.5", 5, 2.5f, "setpf #5 = 2.5\n"},
      {"-setpf010=1", 10, 1, "setpf #10 = 1\n"},  // decimal, not octal 8
      {"-setpf31= -0.75", 31, -0.75f, "setpf #31 = -0.75\n"},
      {"-setpf0=3e2", 0, 300, "setpf #0 = 300\n"},
  };
  // de_DE uses a comma as its decimal separator, so 2.5 and -0.75 must come out the same under
  // both locales for these cases to pass.
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    PersistentLocaleScope scope(locale);
    ASSERT_TRUE(scope.taken) << locale;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.option) + " under " + locale);
      // Each case starts from a fresh game, so a default set by an earlier case cannot show in
      // this case's reads.
      theGame = eLevelList();
      StreamCapture out(std::cout);
      EXPECT_TRUE(offerOption(c.option));
      EXPECT_EQ(c.line, out.text());
      // A fresh eLevelList answers -1 for the slot; the default appears only after reset starts
      // the new game.
      EXPECT_EQ(-1, theGame.getPersistentFloat(c.slot)) << "only a new game takes the default";
      theGame.reset();
      EXPECT_EQ(c.value, theGame.getPersistentFloat(c.slot));
      // Slot 8 must stay unset, which catches -setpf010 being read as octal 8; the check is
      // skipped when 8 is the case's own slot.
      if (c.slot != 8) {
        EXPECT_EQ(-1, theGame.getPersistentFloat(8));
      }
    }
  }
  StreamCapture out(std::cout);
  // -setp5 lacks the -setpf prefix, so no class claims it and nothing is printed.
  EXPECT_FALSE(offerOption("-setp5=1")) << "another option is left to other classes";
  EXPECT_EQ("", out.text());
}

TEST_F(PersistentFloatTest, OptionsItCannotTakeStopTheProgram) {
  const struct {
    const char* option;
    const char* message;
  } cases[] = {
      {"-setpf32=1", "-setpf32=1: ID <32> out of range\\. Valid range is \\[0\\.\\.32>"},
      {"-setpf-1=1", "-setpf-1=1: ID <-1> out of range\\. Valid range is \\[0\\.\\.32>"},
      {"-setpfx", "unable to parse -setpfx"},
      {"-setpf5", "unable to parse -setpf5"},
      {"-setpf5=", "unable to parse -setpf5="},
      {"-setpf5 =1", "unable to parse -setpf5 =1"},
      {"-setpf5=nan", "unable to parse -setpf5=nan"},
      {"-setpf5=-inf", "unable to parse -setpf5=-inf"},
      {"-setpf5=1e39", "unable to parse -setpf5=1e39"},
  };
  // The messages are regular expressions for EXPECT_DEATH, hence the escaped dots and brackets;
  // the range [0..32> leaves 32 itself out, and 1e39 is too large for a float.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_DEATH(offerOption(c.option), c.message);
  }
}

TEST_F(PersistentFloatTest, RefsShareTheirSlotAndWriteOnlyWhatFloatHandled) {
  // Slot 3 is set before the refs exist, so the 7 seen by eq must come from the game at the first
  // use.
  theGame.setPersistentFloat(3, 7);
  ePersistentFloatRef* first = makeRef("first", 3);
  ePersistentFloatRef* second = makeRef("second", 3);
  EXPECT_EQ(0, first->_value) << "begin is Float's; the slot is read at the first use";
  EXPECT_TRUE(is(first, "eq", 7));

  // add writes through at once: 7 + 2 gives 9 in the slot.
  EXPECT_EQ(1, tell(first, "add", 2));
  EXPECT_EQ(9, theGame.getPersistentFloat(3));
  // second reads 9 from the slot at this use, increments it to 10 and writes that back.
  EXPECT_EQ(1, tell(second, "inc"));
  EXPECT_EQ(10, second->_value) << "the other ref's change is seen at the next use";
  EXPECT_TRUE(is(first, "gt", 9.5f));
  EXPECT_EQ(10, first->_value);

  // A message Float does not take leaves the slot alone, even when the ref's
  // own value has changed in between.
  first->_value = 99;
  // Neither message is taken by Float, so both answer -1 and the stale 99 is never written to slot
  // 3.
  EXPECT_EQ(-1, tell(first, "jump"));
  EXPECT_EQ(-1, tell(first, "set")) << "set without a value";
  EXPECT_EQ(10, theGame.getPersistentFloat(3));

  // A restart puts the value to 0, and the next use reads the slot again.
  first->restart();
  EXPECT_EQ(0, first->_value);
  EXPECT_EQ(10, theGame.getPersistentFloat(3));
  // The value reads 0 after restart, yet eq 0 is false, because the status reads 10 from the slot
  // again.
  EXPECT_FALSE(is(first, "eq", 0));

  // A ref on slot 4 writes only slot 4; slot 3 keeps its 10.
  ePersistentFloatRef* other = makeRef("other", 4);
  EXPECT_EQ(1, tell(other, "set", 0.5f));
  EXPECT_EQ(0.5f, theGame.getPersistentFloat(4));
  EXPECT_EQ(10, theGame.getPersistentFloat(3));
}

TEST_F(PersistentFloatTest, SlotOutsideTheTableStopsTheProgramAtTheFirstUse) {
  // 32 is one past the last slot and -1 is below the first; making and beginning the actor still
  // succeeds.
  ePersistentFloatRef* ref = makeRef("keeper", 32);
  ASSERT_NE(nullptr, ref) << "begin does not check the slot";
  const char* message = "ID <32> out of range\\. Valid range is \\[0\\.\\.32>";
  // The range check runs when the slot is first touched, whether by a message or by a status, so
  // both calls die.
  EXPECT_DEATH(tell(ref, "inc"), message);
  EXPECT_DEATH(is(ref, "eq", 0), message);
  EXPECT_DEATH(tell(makeRef("under", -1), "jump"), "ID <-1> out of range");
}

}  // namespace
