// The pad button sequence: "eq" asks for the button at the current step,
// "getNext" moves on and completes at the last step, "tryAgain" starts over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/Values.h"
#include "game/gadgets/PadSequence.h"
#include "jix/QueryMessages.h"
#include "tests/game/gadgets/gadgets_fixture.h"

namespace {

// The sequence's owner, which notes the events it hears.
class PadSeqOwner : public Actor {
 public:
  // The owner is named "door" and parented to the scene; its script is bound later, in
  // makeSequence, not here.
  explicit PadSeqOwner(eGroup* parent) : Actor(eString("door"), parent) {}
  int32_t handleMessage(eMsg* message) override {
    // Only messages whose type is exactly eMsg are recorded (derived message types are skipped),
    // and every message still goes on to Actor's handler so the gadget and the script keep
    // working.
    if (message->getTypeInfo() == &eMsg::typeInfo) heard.push_back(message->getName().c_str());
    return Actor::handleMessage(message);
  }
  std::vector<std::string> heard;
};

class PadSeqTest : public GadgetSceneTest {
 protected:
  // The owner is made by hand, not with makeActor, so that it is a PadSeqOwner; props are spliced
  // in between the gadget declaration and the state, and the owner is added to begun.
  ePadSeqeunce* makeSequence(const std::string& props = "") {
    owner = new PadSeqOwner(scene);
    eRef<eRefCounter> compiled =
        compileScript(("?actor Door {\n  gadget ePadSeqeunce seq\n" + props + "\n  default state Wait { }\n}\n").c_str());
    owner->bindScript(eKindCast<Namespace>(compiled.get()));
    owner->begin();
    begun.push_back(owner);
    return gadgetOf<ePadSeqeunce>(owner);
  }
  // eq is a status query that takes the button as an eFloat argument; a true result is what the
  // tests call accepted.
  static bool eq(ePadSeqeunce* seq, float button) { return seq->status(eString("eq"), eRef<eFloat>(new eFloat(button))); }
  // The buttons 1..5 that "eq" accepts now, as their characters.
  static std::string accepted(ePadSeqeunce* seq) {
    std::string buttons;
    // Each of the five buttons is queried on its own, so the result lists, in button order, every
    // button that matches at the current position; an empty string means none does.
    for (int32_t b = 1; b <= 5; ++b)
      if (eq(seq, float(b))) buttons += ePadSeqeunce::buttonChar(b);
    return buttons;
  }
  static int32_t tell(ePadSeqeunce* seq, const char* name) { return seq->handleMessage(eRef<eMsg>(new eMsg(eString(name)))); }

  PadSeqOwner* owner = nullptr;
};

TEST_F(PadSeqTest, TheDefaultSequenceStartsBlankThenAsksCrossCircleTriQuadAndTheEndMark) {
  ePadSeqeunce* seq = makeSequence();
  EXPECT_STREQ(" xotq.", seq->_sequence.c_str());
  EXPECT_EQ("", accepted(seq)) << "position 0 holds a blank";
  const char* const expected[] = {"x", "o", "t", "q", "."};
  for (const char* step : expected) {
    // getNext answers 1 both when it moves on and, later, when it completes at the last step.
    EXPECT_EQ(1, tell(seq, "getNext"));
    EXPECT_EQ(step, accepted(seq));
  }
  EXPECT_EQ(5, seq->_position);
  EXPECT_TRUE(eq(seq, 5.99f)) << "the number is truncated";
  EXPECT_TRUE(owner->heard.empty());

  // At the last step every "getNext" completes and stays.
  tell(seq, "getNext");
  tell(seq, "getNext");
  EXPECT_EQ((std::vector<std::string>{"sequenceComplete", "sequenceComplete"}), owner->heard);
  EXPECT_EQ(5, seq->_position);

  EXPECT_EQ(1, tell(seq, "tryAgain"));
  EXPECT_EQ(0, seq->_position);
  tell(seq, "getNext");
  tell(seq, "getNext");
  // restart brings the position back to 0, here from position 2; getPrevious is not taken and
  // answers -1.
  seq->restart();
  EXPECT_EQ(0, seq->_position);
  EXPECT_EQ(-1, tell(seq, "getPrevious"));
}

TEST_F(PadSeqTest, TheScriptSetsTheStringAndNamesTheButtons) {
  // With "qt" there is no leading blank, so the first button is asked for at once, at position 0.
  ePadSeqeunce* seq = makeSequence("  prop seq.string = \"qt\"");
  EXPECT_EQ("q", accepted(seq));
  tell(seq, "getNext");
  EXPECT_EQ("t", accepted(seq));
  // 4.5 is truncated to 4, the button shown as t.
  EXPECT_TRUE(eq(seq, 4.5f));
  tell(seq, "getNext");
  EXPECT_EQ((std::vector<std::string>{"sequenceComplete"}), owner->heard);

  // A string cut below the position matches nothing there.
  seq->_sequence = eString("q");
  EXPECT_EQ("", accepted(seq));

  struct Named {
    const char* name;
    const char* value;
  };
  // The button names are script constants: a ConstEnumMsg sent through the class dispatcher gets
  // the constant's value as text, printed with six decimals.
  for (const Named& n : {Named{"cross", "1.000000"}, Named{"quad", "2.000000"}, Named{"circle", "3.000000"},
                         Named{"tri", "4.000000"}}) {
    ejix_parser::ConstEnumMsg constant(eString(n.name), &ePadSeqeunce::typeInfo);
    ePadSeqeunce::dispatcher(nullptr, &constant);
    EXPECT_STREQ(n.value, constant._text.c_str()) << n.name;
  }
}

TEST_F(PadSeqTest, ButtonsOutsideOneToFiveAreUndefinedStatuses) {
  ePadSeqeunce* seq = makeSequence();
  // All three die with the same message: 0.99 truncates to 0, and values outside 1..5 are rejected
  // as undefined rather than just failing to match.
  EXPECT_DEATH(eq(seq, 0), "Undefined status eq");
  EXPECT_DEATH(eq(seq, 6), "Undefined status eq");
  EXPECT_DEATH(eq(seq, 0.99f), "Undefined status eq");
}

}  // namespace
