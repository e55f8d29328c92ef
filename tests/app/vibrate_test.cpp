// The vibration gadget over a pad that records what its motors are told:
// packs, pulses and their timers, the global switch, the script interface.
#include "app/Vibrate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/Animate.h"
#include "app/Pad.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Ref.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "tests/app/input_session.h"

namespace {

// Motor 1 is the left one (its value the power), motor 0 the right one.
struct Actuation {
  int32_t motor, value;
  // The defaulted comparison lets whole call lists be compared in one EXPECT_EQ.
  bool operator==(const Actuation&) const = default;
};

class RecordingPad : public ePadDevice {
 public:
  // Each motor command must target port 0 and slot 0; it is recorded as a motor/value pair in
  // arrival order.
  void setActuator(int32_t port, int32_t slot, int32_t motor, int32_t value) override {
    EXPECT_EQ(0, port);
    EXPECT_EQ(0, slot);
    calls.push_back({motor, value});
  }
  std::vector<Actuation> calls;
};

class VibrateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setVibrationPad(&pad);
    // Each update advances the pack and pulse timers by this step, here one time unit.
    player._lastStep = 1;
  }
  void TearDown() override {
    setVibrationPad(nullptr);
    // Restores the global switch that a test may turn off.
    vibrationEnabled = true;
  }
  int32_t send(const char* name) {
    eMsg m{eString(name)};
    return v->handleMessage(&m);
  }
  int32_t send(const char* name, float argument) {
    // The float argument travels in the message as an eFloat reference.
    eRefMsg m(eString(name), new eFloat(argument));
    return v->handleMessage(&m);
  }
  // One update; the left power it set, -1 when it set none.
  int32_t stepLeft() {
    const size_t before = pad.calls.size();
    v->update(player);
    if (pad.calls.size() == before) return -1;
    // An update that sets a motor must set exactly one, the left.
    EXPECT_EQ(before + 1, pad.calls.size());
    EXPECT_EQ(1, pad.calls.back().motor);
    return pad.calls.back().value;
  }

  RecordingPad pad;
  eAnimate player;
  eRef<eVibrate> v = new eVibrate;
};

// The default pack's power at a pack time (time units since it began).
int32_t defaultPackPower(int32_t t) {
  // Phase ends are inclusive: time 4 is still in the first phase, and time 25 in the last.
  if (t <= 4) return 178;
  if (t <= 10) return 127;
  if (t <= 18) return 76;
  if (t <= 25) return 25;
  // Beyond time 25 no call is made, even though the last power stays on.
  return -1;
}

TEST_F(VibrateTest, DefaultPackStepsThroughItsFourPhasesAndHoldsTheLast) {
  EXPECT_EQ(1, send("beginPack", 0));
  // beginPack returns 1 once handled but only sets up the pack; the first update plays time 0.
  EXPECT_TRUE(pad.calls.empty()) << "the motor starts with the next update";
  for (int32_t t = 0; t <= 40; ++t) EXPECT_EQ(defaultPackPower(t), stepLeft()) << "pack time " << t;
  // The last power stays on until the pack ends, whatever the pulse time.
  EXPECT_TRUE(v->leftOn);
  EXPECT_EQ(1, send("endPack"));
  EXPECT_FALSE(v->packOn);
  EXPECT_FALSE(v->leftOn);
  // endPack stops the left motor, then the right one, each set to 0.
  EXPECT_EQ((std::vector<Actuation>{{1, 0}, {0, 0}}),
            std::vector<Actuation>(pad.calls.end() - 2, pad.calls.end()));
  EXPECT_EQ(-1, stepLeft());
}

TEST_F(VibrateTest, LoopedPackStartsAgainAtPhaseZeroAfterItsLastEnd) {
  v->packIsLooped = true;
  send("beginPack", 0);
  // Looped, time 25 reads as 0 and gives 178 again instead of holding 25.
  for (int32_t t = 0; t <= 80; ++t) EXPECT_EQ(defaultPackPower(t % 25), stepLeft()) << "pack time " << t;
}

TEST_F(VibrateTest, PackPropertiesShapeTheCurve) {
  // Half steps and powers beyond the motor's range.
  v->packTime0 = 1;
  v->packTime1 = 2;
  v->packTime2 = 3;
  v->packTime3 = 4;
  v->packPower0 = 1.5f;
  v->packPower1 = -0.5f;
  v->packPower2 = std::nanf("");
  v->packPower3 = 1;
  player._lastStep = 0.5f;
  send("beginPack", 0);
  // With step 0.5, times 0, 0.5 and 1 fall in phase 0, where 1.5 is held to 255. Times 1.5 to 3
  // give 0, from -0.5 and from NaN. Times 3.5 and 4 give 255, then nothing follows.
  const int32_t want[] = {255, 255, 255, 0, 0, 0, 0, 255, 255, -1};
  for (int32_t want_power : want) EXPECT_EQ(want_power, stepLeft());
}

TEST_F(VibrateTest, LeftPulsePowerIsTheArgumentHeldToTheMotorRange) {
  const struct Case {
    float argument;
    int32_t power;
  } cases[] = {{2, 255}, {1, 255}, {0.5f, 127}, {0.7f, 178}, {0, 0}, {-1, 0}, {std::nanf(""), 0}};
  for (const Case& c : cases) {
    pad.calls.clear();
    v->leftElapsed = 3;
    EXPECT_EQ(1, send("beginVibrateL", c.argument));
    EXPECT_EQ((std::vector<Actuation>{{1, c.power}}), pad.calls) << c.argument;
    EXPECT_TRUE(v->leftOn);
    EXPECT_EQ(0, v->leftElapsed);
  }
  pad.calls.clear();
  EXPECT_EQ(1, send("beginVibrateR"));
  // beginVibrateR takes no argument and sets motor 0 to 1.
  EXPECT_EQ((std::vector<Actuation>{{0, 1}}), pad.calls);
  EXPECT_TRUE(v->rightOn);
}

TEST_F(VibrateTest, PulsesRunTheirTimeOrUntilEnded) {
  // The default time: 5 units.
  send("beginVibrateL", 1);
  // The default pulse is still on after four one-unit updates and goes off on the fifth, setting
  // the motor to 0.
  for (int32_t i = 0; i < 4; ++i) v->update(player);
  EXPECT_TRUE(v->leftOn);
  v->update(player);
  EXPECT_FALSE(v->leftOn);
  EXPECT_EQ((Actuation{1, 0}), pad.calls.back());

  // Time 0: until "endVibrateL".
  EXPECT_EQ(1, send("setLeftTime", 0));
  send("beginVibrateL", 1);
  // With time 0, 200 updates leave the pulse running.
  for (int32_t i = 0; i < 200; ++i) v->update(player);
  EXPECT_TRUE(v->leftOn);
  EXPECT_EQ(1, send("endVibrateL"));
  EXPECT_FALSE(v->leftOn);
  EXPECT_EQ((Actuation{1, 0}), pad.calls.back());

  // The right pulse runs beside a pack, which stands the left timer still.
  send("setLeftTime", 2);
  EXPECT_EQ(1, send("setRightTime", 3));
  send("beginPack", 0);
  send("beginVibrateR");
  // The right pulse of 3 units ends on the third update, while the pack plays on the left. Forty
  // more updates bring the pack to its last power, 25.
  for (int32_t i = 0; i < 2; ++i) v->update(player);
  EXPECT_TRUE(v->rightOn);
  v->update(player);
  EXPECT_FALSE(v->rightOn);
  EXPECT_EQ((Actuation{0, 0}), pad.calls.back());
  for (int32_t i = 0; i < 40; ++i) v->update(player);
  EXPECT_TRUE(v->leftOn) << "a pack holds its last power";
  EXPECT_EQ((Actuation{1, 25}), pad.calls.back());
  EXPECT_EQ(1, send("endVibrateR"));
}

TEST_F(VibrateTest, RestartStopsThePackAndBothMotors) {
  send("beginPack", 0);
  send("beginVibrateR");
  v->update(player);
  pad.calls.clear();
  v->restart();
  EXPECT_FALSE(v->packOn);
  EXPECT_FALSE(v->leftOn);
  EXPECT_FALSE(v->rightOn);
  EXPECT_EQ((std::vector<Actuation>{{1, 0}, {0, 0}}), pad.calls);
  EXPECT_EQ(-1, stepLeft());
}

TEST_F(VibrateTest, EndStopsBothMotorsAndPollsTheInputOnce) {
  InputSession input;
  send("beginVibrateL", 1);
  send("beginVibrateR");
  pad.calls.clear();
  input.fake.log.clear();
  // Besides stopping both motors, end polls the keyboard and the game controller once each, as
  // InputSession's fake log shows.
  v->end(nullptr, nullptr);
  EXPECT_FALSE(v->leftOn);
  EXPECT_FALSE(v->rightOn);
  EXPECT_EQ((std::vector<Actuation>{{1, 0}, {0, 0}}), pad.calls);
  EXPECT_EQ(1, input.fake.count("keyboard getDeviceState"));
  EXPECT_EQ(1, input.fake.count("gameController poll"));
}

TEST_F(VibrateTest, NoVibrationOptionSwitchesEveryMotorOperationOff) {
  eRefMsg other(eString("parseOption"), new eString2(eString("-novbrx")));
  // -novbrx is not the option: the dispatcher returns -1 and vibration stays on.
  EXPECT_EQ(-1, eVibrate::dispatcher(nullptr, &other));
  EXPECT_TRUE(vibrationEnabled);

  eRefMsg option(eString("parseOption"), new eString2(eString("-novbr")));
  // Broadcasting reaches eVibrate's dispatcher, which turns the global switch off.
  EXPECT_TRUE(broadcastToClasses(&option));
  EXPECT_FALSE(vibrationEnabled);

  // With vibration off, every message still returns 1 but starts no motor. leftElapsed stays 0,
  // while packElapsed counts the three updates.
  for (const char* name : {"beginVibrateL", "beginVibrateR", "beginPack"}) EXPECT_EQ(1, send(name, 1));
  for (int32_t i = 0; i < 3; ++i) v->update(player);
  EXPECT_FALSE(v->leftOn);
  EXPECT_FALSE(v->rightOn);
  EXPECT_EQ(0, v->leftElapsed);
  EXPECT_EQ(3, v->packElapsed) << "the pack's own clock still runs";
  for (const char* name : {"endVibrateL", "endVibrateR", "endPack"}) EXPECT_EQ(1, send(name));
  v->restart();
  EXPECT_TRUE(pad.calls.empty());

  // Motors left running when vibration goes off are not stopped either.
  vibrationEnabled = true;
  send("beginVibrateL", 1);
  vibrationEnabled = false;
  send("endVibrateL");
  EXPECT_TRUE(v->leftOn);
}

// Collects the declared messages and the stored properties with their defaults.
class InterfaceList : public eEnumMsg {
 public:
  void enumMessage(const char* name, const eTypeInfo* argument) override {
    // Records a message with its argument type in parentheses when it has one.
    messages.push_back(std::string(name) + (argument ? "(" + std::string(argument->name) + ")" : ""));
  }
  void enumFloatField(const char* name, eFloatField field, float value) override {
    floats.push_back({name, field, value});
  }
  void enumBoolField(const char* name, eBoolField field, bool value) override { bools.push_back({name, field, value}); }
  std::vector<std::string> messages;
  struct Float {
    std::string name;
    eFloatField field;
    float value;
  };
  struct Bool {
    std::string name;
    eBoolField field;
    bool value;
  };
  std::vector<Float> floats;
  std::vector<Bool> bools;
};

TEST_F(VibrateTest, ScriptInterfaceDeclaresItsMessagesAndPropertyDefaults) {
  InterfaceList list;
  // The dispatcher returns -1 for the enumeration too, after filling the list.
  EXPECT_EQ(-1, eVibrate::dispatcher(nullptr, &list));
  EXPECT_EQ((std::vector<std::string>{"beginVibrateL(eFloat)", "beginVibrateR", "endVibrateL", "endVibrateR",
                                      "setLeftTime(eFloat)", "setRightTime(eFloat)", "beginPack(eFloat)", "endPack"}),
            list.messages);
  const char* const floatNames[] = {"packTime0",  "packTime1",  "packTime2",  "packTime3",
                                    "packPower0", "packPower1", "packPower2", "packPower3"};
  ASSERT_EQ(8u, list.floats.size());
  // Each declared default is the gadget's start value, and writing through
  // the declared field reaches the member the gadget reads.
  const float* members[] = {&v->packTime0,  &v->packTime1,  &v->packTime2,  &v->packTime3,
                            &v->packPower0, &v->packPower1, &v->packPower2, &v->packPower3};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(floatNames[i], list.floats[i].name);
    EXPECT_EQ(*members[i], list.floats[i].value) << floatNames[i];
    // Writing a distinct value, 100 plus the index, through each declared field id shows that each
    // declaration reaches its own member.
    eFieldWrite(v.get(), list.floats[i].field.id, 100.0f + float(i));
    EXPECT_EQ(100.0f + float(i), *members[i]) << floatNames[i];
  }
  ASSERT_EQ(1u, list.bools.size());
  EXPECT_EQ("packIsLooped", list.bools[0].name);
  EXPECT_FALSE(list.bools[0].value);
  eFieldWrite(v.get(), list.bools[0].field.id, true);
  EXPECT_TRUE(v->packIsLooped);
}

}  // namespace
