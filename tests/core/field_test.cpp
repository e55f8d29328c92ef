/*
 * Tests typed field tokens. eField<&Class::member> gives an id for each member, a class's
 * dispatcher hands tokens to an eEnumMsg, and eFieldWrite uses a token to store a value into an
 * object's member. FieldOwner puts Padding before eRefCounter so a write must apply the real
 * member offset, and TuningOwner holds two Tuning records so a path of two member pointers names a
 * separate field in each. eFields::find maps a token back to its owner, kind and pointee, and
 * death tests cover writes whose token, owner, value kind or pointee class does not fit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/EnumMsg.h"
#include "core/lang/Field.h"
#include "core/lang/Ref.h"
#include "core/lang/Values.h"

namespace {

// A second base in front of the engine object, so a pointer to member that
// ignored the class layout would write into the wrong place.
struct Padding {
  // The virtual destructor and filler give Padding a vtable and size, so eRefCounter does not
  // start at offset 0.
  virtual ~Padding() = default;
  double filler[3] = {};
};

class FieldOwner : public Padding, public eRefCounter {
  E_DECLARE_CLASS(FieldOwner);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);
  bool on = false;
  float speed = 1.5f;
  int32_t count = 3;
  eString label;
  // A plain pointer; the node field stores the object's address into it.
  eFloat* target = nullptr;
};

// A record held by value, whose members are fields of each holder.
struct Tuning {
  float gain = 0;
  float bias = 0;
};

class TuningOwner : public Padding, public eRefCounter {
  E_DECLARE_CLASS(TuningOwner);

 public:
  float before = 0;
  // Two records of one type, so a token must tell the holder's path apart and not only the member.
  Tuning first, second;
};

class OtherOwner : public eRefCounter {
  E_DECLARE_CLASS(OtherOwner);

 public:
  float speed = 0;
};

// Built on FieldOwner, registered below another class (as scripts know it).
class RegisteredAside : public FieldOwner {
  E_DECLARE_CLASS(RegisteredAside);
};

int32_t FieldOwner::dispatcher(eObject* object, eMsg* message) {
  // The object is not read, which is why the test below can pass null; only enum messages get
  // fields.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("speed", eField<&FieldOwner::speed>(), 1.5f);
    e->enumNodeField("target", eField<&FieldOwner::target>(), &eFloat::typeInfo);
  }
  return noHandler(object, message);
}

}  // namespace

// RegisteredAside is registered under eRefCounter, not FieldOwner, so isKindOf fails at 553.
E_DEFINE_CLASS(FieldOwner, "FieldOwner", 0x7E5F0001, &eRefCounter::typeInfo, plain, FieldOwner::dispatcher)
E_DEFINE_CLASS(OtherOwner, "OtherOwner", 0x7E5F0002, &eRefCounter::typeInfo, plain, noHandler)
E_DEFINE_CLASS(TuningOwner, "TuningOwner", 0x7E5F0003, &eRefCounter::typeInfo, plain, noHandler)
E_DEFINE_CLASS(RegisteredAside, "RegisteredAside", 0x7E5F0004, &eRefCounter::typeInfo, plain, noHandler)

namespace {

// Collects the tokens a class declares and writes through them.
struct Tokens : eEnumMsg {
  void enumFloatField(const char*, eFloatField token, float fallback) override {
    speed = token.id;
    speedDefault = fallback;
  }
  void enumNodeField(const char*, eObjectField token, const eTypeInfo*) override { target = token.id; }
  int32_t speed = 0;
  float speedDefault = 0;
  int32_t target = 0;
};

TEST(FieldTest, TokensWriteTheirMember) {
  Tokens tokens;
  // Only the message is used, so no object is needed.
  FieldOwner::typeInfo.dispatcher(nullptr, &tokens);
  EXPECT_GT(tokens.speed, 0);
  // The token the dispatcher reports must equal one made directly for the same member.
  EXPECT_EQ(tokens.speed, eField<&FieldOwner::speed>().id) << "one token per member";
  // A member of the same name in another class gets a different token.
  EXPECT_NE(tokens.speed, eField<&OtherOwner::speed>().id);
  EXPECT_EQ(tokens.speedDefault, 1.5f);

  eRef<FieldOwner> owner = new FieldOwner;
  eRef<eFloat> value = new eFloat(2);
  // The value's type must match the field's kind: a float here, a bool, an int32_t and an eString
  // below.
  eFieldWrite(owner, tokens.speed, 4.0f);
  eFieldWrite(owner, eField<&FieldOwner::on>().id, true);
  eFieldWrite(owner, eField<&FieldOwner::count>().id, int32_t{-7});
  eFieldWrite(owner, eField<&FieldOwner::label>().id, eString("lamp"));
  eFieldWrite(owner, tokens.target, value.get());
  EXPECT_EQ(owner->speed, 4.0f);
  EXPECT_TRUE(owner->on);
  EXPECT_EQ(owner->count, -7);
  EXPECT_EQ(owner->label, eString("lamp"));
  EXPECT_EQ(owner->target, value.get());
  // A null object pointer clears the node field.
  eFieldWrite(owner, tokens.target, static_cast<eObject*>(nullptr));
  EXPECT_EQ(owner->target, nullptr);

  const eFieldInfo* info = eFields::find(tokens.target);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->owner, &FieldOwner::typeInfo);
  EXPECT_EQ(info->kind, eFieldKind::object);
  EXPECT_EQ(info->pointee, &eFloat::typeInfo);
  EXPECT_EQ(eFields::find(0), nullptr);
  // Neither 0 nor an id far beyond any issued token names a field.
  EXPECT_EQ(eFields::find(1 << 30), nullptr);
}

TEST(FieldTest, AClassTakesTheFieldsOfWhatItIsBuiltOnWhateverItsRegisteredParent) {
  eRef<RegisteredAside> aside = new RegisteredAside;
  ASSERT_FALSE(aside->isKindOf(&FieldOwner::typeInfo));
  // The write follows the C++ base, so it works even though the registered parent differs.
  eFieldWrite(aside, eField<&FieldOwner::speed>().id, 7.0f);
  EXPECT_EQ(7.0f, aside->speed);
}

TEST(FieldDeathTest, MembersOfAnEmbeddedRecordAreFieldsOfTheHolder) {
  const int32_t firstBias = eField<&TuningOwner::first, &Tuning::bias>().id;
  const int32_t secondBias = eField<&TuningOwner::second, &Tuning::bias>().id;
  EXPECT_NE(firstBias, secondBias);
  // The extra parentheses keep the comma between template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((eField<&TuningOwner::first, &Tuning::bias>().id), firstBias);
  EXPECT_EQ(eFields::find(secondBias)->owner, &TuningOwner::typeInfo);
  eRef<TuningOwner> owner = new TuningOwner;
  eFieldWrite(owner, firstBias, 2.0f);
  eFieldWrite(owner, secondBias, 3.0f);
  eFieldWrite(owner, eField<&TuningOwner::second, &Tuning::gain>().id, 4.0f);
  // before and first.gain stay 0, so each write landed only on its own member of its own record.
  EXPECT_EQ(owner->before, 0);
  EXPECT_EQ(owner->first.gain, 0);
  EXPECT_EQ(owner->first.bias, 2);
  EXPECT_EQ(owner->second.gain, 4);
  EXPECT_EQ(owner->second.bias, 3);
  eRef<OtherOwner> other = new OtherOwner;
  EXPECT_DEATH(eFieldWrite(other, firstBias, 1.0f), "a field of TuningOwner written into OtherOwner\\.");
}

TEST(FieldDeathTest, WritesThatDoNotFitTheFieldAreFatal) {
  eRef<FieldOwner> owner = new FieldOwner;
  eRef<OtherOwner> other = new OtherOwner;
  const int32_t speed = eField<&FieldOwner::speed>().id;
  EXPECT_DEATH(eFieldWrite(owner, 0, 1.0f), "field token 0 names no field\\.");
  EXPECT_DEATH(eFieldWrite(other, speed, 1.0f), "a field of FieldOwner written into OtherOwner\\.");
  // An int into a float field is fatal rather than converted.
  EXPECT_DEATH(eFieldWrite(owner, speed, int32_t{1}), "float field of FieldOwner written with int value\\.");
  eRef<eString2> text = new eString2(eString("x"));
  // eString2 is not an eFloat, the class that field was declared to hold.
  EXPECT_DEATH(eFieldWrite(owner, eField<&FieldOwner::target>().id, text.get()),
               "eString2 written into a field of FieldOwner that holds eFloat\\.");
}

}  // namespace
