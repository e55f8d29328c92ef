#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/Animate.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/FloatValue.h"
#include "jix/Gadget.h"
#include "jix/Property.h"

namespace {

// A gadget with a field of view under the name "fov" (default 75) and a
// message of its own after it.
class Lens : public Gadget {
  E_DECLARE_CLASS(Lens);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message) {
    const int32_t answer = FloatValue::dispatch<&Lens::_fov>(object, "fov", message, 75);
    if (answer == 1) return 1;
    if (object && message->is("zoom")) return 1;
    return noHandler(object, message);
  }
  float padding = 0;  // the value does not lie at the start of the gadget
  FloatValue _fov;
};

}  // namespace

E_DEFINE_CLASS(Lens, "Lens", 0x7E5F0A01, &Gadget::typeInfo, plain, Lens::dispatcher)

namespace {

struct Blend : ::testing::Test {
  eRef<Lens> lens = new Lens;
  eAnimate clock;
  FloatValue& fov = lens->_fov;

  Blend() { fov.setClock(&clock); }
  float at(float time) {
    clock._time = time;
    return fov.value();
  }
  int32_t send(const char* name, eRefCounter* argument = nullptr) {
    eRef<eMsg> m = argument ? new eRefMsg(eString(name), argument) : new eMsg(eString(name));
    return lens->handleMessage(m);
  }
};
using BlendDeathTest = Blend;

TEST_F(Blend, EasesOutOfTheStartAndIntoTheTarget) {
  struct Case {
    float easeFrom, easeTo;
    std::vector<std::pair<float, float>> timeValue;  // blend 0 -> 1 over 30 from time 0
  } cases[] = {
      // The defaults: 2t^2 up to the middle, then 1 - 2(1 - t)^2.
      {25, 25, {{0, 0}, {7.5f, 0.125f}, {15, 0.5f}, {22.5f, 0.875f}, {30, 1}, {45, 1}}},
      {0, 0, {{7.5f, 0.25f}, {15, 0.5f}, {27, 0.9f}}},
      // a = 0.5, d = 0: 4/3 t^2 up to 0.5, then 2/3 (2t - 0.5).
      {2.5f, 0, {{7.5f, 4.0f / 3 * 0.0625f}, {15, 1.0f / 3}, {22.5f, 2.0f / 3}, {30, 1}}},
  };
  for (const Case& c : cases) {
    fov._easeFrom = c.easeFrom;
    fov._easeTo = c.easeTo;
    fov.set(0);
    at(0);
    fov.blendTo(1, 30);
    for (const auto& [time, value] : c.timeValue)
      EXPECT_FLOAT_EQ(at(time), value) << "ease " << c.easeFrom << "/" << c.easeTo << " at " << time;
  }
  // The blend ended at its time: the clock going back no longer moves it.
  EXPECT_EQ(at(0), 1);
}

TEST_F(Blend, RetargetingSetAndClockChanges) {
  fov.set(10);
  at(100);
  fov.blendTo(20, 30);
  EXPECT_EQ(at(115), 15);
  // A new blend starts from where the running one is.
  fov._easeFrom = fov._easeTo = 0;
  fov.blendTo(0, 10);
  EXPECT_EQ(at(115), 15);
  EXPECT_EQ(at(120), 7.5f);
  // A clock that went back holds the start value until it passes the start again.
  EXPECT_EQ(at(50), 15);
  EXPECT_EQ(at(125), 0);

  fov.blendTo(40, 10);
  EXPECT_EQ(at(130), 20);
  fov.set(3);
  EXPECT_EQ(at(131), 3) << "set ends the blend";
  fov.blendTo(40, 10);
  fov.setClock(nullptr);
  EXPECT_EQ(fov.now(), 0);
  EXPECT_EQ(fov.value(), 40) << "a new clock ends the blend at its target";
  fov.blendTo(8, 0);
  EXPECT_EQ(fov.value(), 8) << "a blend without time jumps";
}

TEST_F(Blend, ScriptInterface) {
  struct Declared : eEnumMsg {
    void enumFloatField(const char* name, eFloatField token, float value) override {
      text += std::string(name) + "=" + std::to_string(int(value)) + " ";
      tokens.push_back(token.id);
    }
    void enumFloatProp(const char* name, float value) override {
      text += std::string(name) + "=" + std::to_string(int(value)) + " ";
    }
    void enumMessage(const char* name, const eTypeInfo* type) override {
      text += std::string(name) + "(" + (type ? type->name : "") + ") ";
    }
    std::string text;
    std::vector<int32_t> tokens;
  } declared;
  EXPECT_EQ(Lens::typeInfo.dispatcher(nullptr, &declared), -1);
  EXPECT_EQ(declared.text,
            "fov.blendTime=0 fov.easeFrom=25 fov.easeTo=25 fov=75 fov.blend(eFloatPair) fov.blend(eFloat) "
            "fov.set(eFloat) fov.setDefault() fov.blendDefault(eFloat) ");
  // The tuning properties are the lens's own fields, inside its value.
  ASSERT_EQ(declared.tokens.size(), 3u);
  eFieldWrite(lens, declared.tokens[0], 30.0f);
  eFieldWrite(lens, declared.tokens[1], 0.0f);
  eFieldWrite(lens, declared.tokens[2], 5.0f);
  EXPECT_EQ(fov._blendTime, 30);
  EXPECT_EQ(fov._easeFrom, 0);
  EXPECT_EQ(fov._easeTo, 5);
  EXPECT_EQ(lens->padding, 0);
  fov._easeTo = 0;

  // "propChanged" of the property fov blends over blendTime.
  at(0);
  eRef<Property> property = new Property(eString("fov"));
  property->setFloat(60);
  EXPECT_EQ(send("propChanged", property), 1);
  EXPECT_EQ(at(15), 30);
  EXPECT_EQ(at(30), 60);
  eRef<Property> otherName = new Property(eString("fovX"));
  otherName->setFloat(1);
  EXPECT_EQ(send("propChanged", otherName), -1);
  fov._blendTime = 0;
  EXPECT_EQ(send("propChanged", property), 1);
  EXPECT_EQ(fov.value(), 60) << "with blendTime 0 it jumps";

  struct Case {
    const char* message;
    eRefCounter* argument;
    int32_t answer;
    float valueAfter;
  } cases[] = {
      {"fov.blend", new eFloatPair(5, 0), 1, 5},
      {"fov.set", new eFloat(12), 1, 12},
      {"fov.setDefault", nullptr, 1, 75},
      {"fov.blend", new eFloat(20), 1, 20},  // blendTime 0: at once
      {"fov.blendDefault", new eFloat(1), 1, 75},
      {"fov.set", new eFloatPair(1, 2), -1, 75},
      {"fov.set", nullptr, -1, 75},
      {"fov.blend", nullptr, -1, 75},
      {"fov.blendTimeX", new eFloat(1), -1, 75},
      {"fov.blendTime", new eFloat(1), -1, 75},
      {"fovX.set", new eFloat(1), -1, 75},
      {"fov", new eFloat(1), -1, 75},
      {"zoom", nullptr, 1, 75},
      {"other", nullptr, -1, 75},
  };
  for (const Case& c : cases) {
    eRef<eRefCounter> hold = c.argument;
    EXPECT_EQ(send(c.message, c.argument), c.answer) << c.message;
    EXPECT_EQ(fov.value(), c.valueAfter) << c.message;
  }

  // N.blend with a pair blends over its second value.
  fov._blendTime = 100;
  at(0);
  eRef<eFloatPair> pair = new eFloatPair(85, 20);
  EXPECT_EQ(send("fov.blend", pair), 1);
  EXPECT_EQ(at(10), 80);
  eRef<eFloat> x = new eFloat(175);
  EXPECT_EQ(send("fov.blend", x), 1) << "an eFloat blends over blendTime";
  EXPECT_EQ(at(60), 127.5f);
}

TEST_F(BlendDeathTest, BlendWithAnotherArgumentClassIsFatal) {
  eRef<eString2> text = new eString2(eString("5"));
  EXPECT_DEATH(send("fov.blend", text), "fov::blend\\(\\): unknown msg type eString2\\.");
}

}  // namespace
