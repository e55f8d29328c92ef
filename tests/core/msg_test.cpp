/*
 * Exercises the message classes: messages made bare by their class factories, exact name matching,
 * the reference-holding message's counts, round trips through the archive helpers, value boxes
 * under the cloner, message enumeration down a chain of class dispatchers, and the broadcast to
 * all registered classes. A message is built either with a name and an argument or empty from its
 * type record's factory. A message nothing handles answers -1. In the broadcast test a
 * dispatcher's answer of 1, 0 or -1 decides whether the walk goes on and whether the message
 * counts as taken.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/archive_bytes.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TArray.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"

namespace {

using Bytes = ArchiveBytes;

// An eRefCounter whose destruction is counted.
struct CountedDeaths : eRefCounter {
  // The destructor bumps a counter that the test owns, so the test can see exactly when the last
  // reference goes.
  explicit CountedDeaths(int* deaths) : deaths(deaths) {}
  ~CountedDeaths() override { ++*deaths; }
  int* deaths;
};

template <class M>
void expectFactoryMessage() {
  // A factory-made message must carry its own record, an empty name, no sender and a zero tag.
  eRef<eMsg> m = static_cast<eMsg*>(M::typeInfo.factory());
  ASSERT_NE(m.get(), nullptr);
  EXPECT_EQ(m->getTypeInfo(), &M::typeInfo);
  EXPECT_TRUE(m->getName().isEmpty());
  EXPECT_EQ(m->_sender, nullptr);
  EXPECT_EQ(m->_tag, 0);
  // Sending the message to itself reaches no handler, so the answer is -1.
  EXPECT_EQ(m->handleMessage(m.get()), -1);
}

TEST(MsgTest, FactoryMessagesAreEmptyWithZeroArguments) {
  expectFactoryMessage<eMsg>();
  expectFactoryMessage<eFloatMsg>();
  expectFactoryMessage<eStringMsg>();
  expectFactoryMessage<ePoint3Msg>();
  expectFactoryMessage<eBoolMsg>();
  expectFactoryMessage<eIntMsg>();
  expectFactoryMessage<eBoxMsg>();
  expectFactoryMessage<eQuatMsg>();
  expectFactoryMessage<eRefMsg>();
  expectFactoryMessage<eObjectMsg>();
  expectFactoryMessage<eRangeMsg>();
  eRef<eQuatMsg> q = static_cast<eQuatMsg*>(eQuatMsg::typeInfo.factory());
  // A factory quaternion argument is all zeros, not the identity.
  EXPECT_EQ(*q->argument(), eQuat(0, 0, 0, 0));
  eRef<eRefMsg> r = static_cast<eRefMsg*>(eRefMsg::typeInfo.factory());
  EXPECT_EQ(r->_arg.get(), nullptr);
  eRef<eRangeMsg> range = static_cast<eRangeMsg*>(eRangeMsg::typeInfo.factory());
  EXPECT_EQ(range->_first, 0);
  EXPECT_EQ(range->_second, 0);
  // The enumeration message's record has no factory result, so it cannot be made bare.
  EXPECT_EQ(eEnumMsg::typeInfo.factory(), nullptr);
}

TEST(MsgTest, NameIsSharedAndComparedByteForByte) {
  const eString name("setPos");
  ePoint3Msg m(name, ePoint3(1, 2, 3));
  // The name shares the eString's storage rather than holding a copy.
  EXPECT_EQ(m.getName().block(), name.block());
  EXPECT_TRUE(m.is("setPos"));
  // is compares byte for byte, so case and a trailing space both count.
  EXPECT_FALSE(m.is("setpos"));
  EXPECT_FALSE(m.is("setPos "));
  EXPECT_EQ(*m.argument(), ePoint3(1, 2, 3));
  EXPECT_TRUE(m.isKindOf(&eMsg::typeInfo));
  EXPECT_FALSE(m.isKindOf(&eFloatMsg::typeInfo));
  eObjectMsg o(eString("x"), nullptr);
  // An object message is a kind of reference message.
  EXPECT_TRUE(o.isKindOf(&eRefMsg::typeInfo));
}

TEST(MsgTest, RefMsgHoldsOneCountAndReleasesItOnce) {
  int deaths = 0;
  // arg starts with no count: keep adds one and the message another (2). The message's destruction
  // drops back to 1, and keep's release deletes it.
  auto* arg = new CountedDeaths(&deaths);
  {
    eRef<eRefCounter> keep(arg);
    {
      eRefMsg m(eString("take"), arg);
      EXPECT_EQ(arg->refCount(), 2);
    }
    EXPECT_EQ(arg->refCount(), 1);
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
  eRefMsg empty(eString("take"), nullptr);
  EXPECT_EQ(empty._arg.get(), nullptr);
}

TEST(MsgArchiveTest, PointMessageKeepsNameAndSenderButNotThePoint) {
  eRef<eFloat> sender = new eFloat(2.5f);
  eRef<ePoint3Msg> m = new ePoint3Msg(eString("setPos"), ePoint3(1, 2, 3));
  m->_sender = sender.get();
  eRef<eRefMsg> holder = new eRefMsg(eString("hold"), sender);
  holder->_sender = m.get();
  // holder carries sender as its argument and m as its sender, so both kinds of link go through
  // the save and the load.
  eRef<eRefMsg> read = eKindCast<eRefMsg>(loaded(saved(holder.get())));
  ASSERT_NE(read.get(), nullptr);
  // The sender is written in full and read back as a new object; the point
  // message, named only as a sender, is dropped with the load.
  EXPECT_EQ(read->_sender, nullptr);
  auto* readSender = eKindCast<eFloat>(read->_arg.get());
  ASSERT_NE(readSender, nullptr);
  EXPECT_EQ(readSender->_value, 2.5f);
  eRef<ePoint3Msg> point = eKindCast<ePoint3Msg>(loaded(saved(m.get())));
  ASSERT_NE(point.get(), nullptr);
  EXPECT_TRUE(point->is("setPos"));
  // The point argument is not written, so it loads as zero.
  EXPECT_EQ(point->_arg, ePoint3(0, 0, 0));
  EXPECT_EQ(point->_sender, nullptr);
}

TEST(MsgArchiveTest, TypedArgumentsRoundTrip) {
  eRef<eIntMsg> i = new eIntMsg(eString("n"), -7);
  i->_tag = 99;
  eRef<eIntMsg> ri = eKindCast<eIntMsg>(loaded(saved(i.get())));
  EXPECT_EQ(ri->_arg, -7);
  // The tag survives the round trip, and the sender never does.
  EXPECT_EQ(ri->_tag, 99);
  EXPECT_EQ(ri->_sender, nullptr);

  eRef<eFloatMsg> f = new eFloatMsg(eString("f"), 0.25f);
  EXPECT_EQ(loadedRef<eFloatMsg>(saved(f.get()))->_arg, 0.25f);

  eRef<eBoolMsg> b = static_cast<eBoolMsg*>(eBoolMsg::typeInfo.factory());
  b->_arg = true;
  eRef<eBoolMsg> rb = eKindCast<eBoolMsg>(loaded(saved(b.get())));
  EXPECT_TRUE(rb->_arg);

  eRef<eStringMsg> s = static_cast<eStringMsg*>(eStringMsg::typeInfo.factory());
  s->_arg = "hello";
  EXPECT_STREQ(loadedRef<eStringMsg>(saved(s.get()))->_arg.c_str(), "hello");

  eRef<eObjectMsg> o = new eObjectMsg(eString("parseOption"), new eString2(eString("-nomx")));
  eRef<eObjectMsg> ro = eKindCast<eObjectMsg>(loaded(saved(o.get())));
  ASSERT_NE(ro.get(), nullptr);
  eString2* arg = eKindCast<eString2>(ro->_arg.get());
  ASSERT_NE(arg, nullptr);
  EXPECT_STREQ(arg->_value.c_str(), "-nomx");
  // The loaded argument is a new object, and the message holds its only count.
  EXPECT_EQ(arg->refCount(), 1);
}

TEST(ValuesTest, BoxesShareTheStringAndCloneByValue) {
  const eString text("levelA");
  eRef<eString2> s = new eString2(text);
  EXPECT_EQ(s->_value.block(), text.block());
  // One cloner serves both clones below.
  eCloner cloner(1);
  eRef<eString2> sc = eKindCast<eString2>(cloner.clone(s.get()));
  ASSERT_NE(sc.get(), nullptr);
  EXPECT_NE(sc.get(), s.get());
  // The clone is a new box, but it still shares the original text storage.
  EXPECT_EQ(sc->_value.block(), text.block());
  EXPECT_EQ(sc->refCount(), 1);

  eRef<eFloat> f = new eFloat(1.5f);
  eRef<eFloat> fc = eKindCast<eFloat>(cloner.clone(f.get()));
  EXPECT_EQ(fc->_value, 1.5f);
  EXPECT_EQ(loadedRef<eFloat>(saved(f.get()))->_value, 1.5f);
  EXPECT_STREQ(loadedRef<eString2>(saved(s.get()))->_value.c_str(), "levelA");
  // Messages are not cloned.
  eRef<eMsg> m = new eMsg(eString("x"));
  // clone of a message returns null instead of a copy.
  EXPECT_EQ(m->clone(cloner), nullptr);
}

// A consumer that records message declarations in order.
struct MessageList : eEnumMsg {
  void enumMessage(const char* name, const eTypeInfo* arg) override {
    // The name is copied at once because callers may pass one buffer that they then rewrite.
    seen.push_back(std::string(name) + "/" + (arg ? arg->name : "-"));
  }
  std::vector<std::string> seen;
};

class eTestGadget : public eRefCounter {
  E_DECLARE_CLASS(eTestGadget);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message) {
    // Declares one message with an eFloat argument and then lets noHandler answer.
    if (message->is("enum")) static_cast<eEnumMsg*>(message)->enumMessage("open", &eFloat::typeInfo);
    return noHandler(object, message);
  }
};
E_DEFINE_CLASS(eTestGadget, "eTestGadget", 0x7E570010, &eRefCounter::typeInfo, zeroFilled, eTestGadget::dispatcher)

class eTestDoor : public eTestGadget {
  E_DECLARE_CLASS(eTestDoor);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message) {
    if (message->is("enum")) {
      char name[2] = "a";
      auto* e = static_cast<eEnumMsg*>(message);
      // Declarations go out before the parent's, so the nearest class comes first; the integer
      // constant does not reach enumMessage.
      e->enumMessage(name, nullptr);
      name[0] = 'b';  // names may come from one reused buffer
      e->enumMessage(name, nullptr);
      e->enumIntConst("SINGLE", 0);
    }
    return eTestGadget::dispatcher(object, message);
  }
};
E_DEFINE_CLASS(eTestDoor, "eTestDoor", 0x7E570011, &eTestGadget::typeInfo, zeroFilled, eTestDoor::dispatcher)

TEST(EnumMsgTest, TheWholeChainDeclaresNearestClassFirst) {
  MessageList list;
  EXPECT_STREQ(list.getName().c_str(), "enum");
  // With no object and nothing handling the message, the whole chain still answers -1.
  EXPECT_EQ(eTestDoor::typeInfo.dispatcher(nullptr, &list), -1);
  EXPECT_EQ(list.seen, (std::vector<std::string>{"a/-", "b/-", "open/eFloat"}));
  MessageList none;
  EXPECT_EQ(noHandler(nullptr, &none), -1);
  EXPECT_TRUE(none.seen.empty());
}

// Class-level dispatchers for the broadcast: each records the call and answers
// as set.
std::vector<std::string> g_calls;
// The value answerB returns, changed between walks to try each outcome.
int32_t g_answerB = 1;
int32_t answerA(eObject* object, eMsg* m) {
  g_calls.push_back(object ? "A+object" : "A");
  // A declines the option with -1, and it answers 1 to any other message.
  return m->is("parseOption") ? -1 : 1;
}
int32_t answerB(eObject* object, eMsg*) {
  g_calls.push_back(object ? "B+object" : "B");
  return g_answerB;
}
int32_t answerC(eObject* object, eMsg*) {
  g_calls.push_back(object ? "C+object" : "C");
  return -1;
}

// Registers three throwaway classes and walks them; exits 0 when every walk went as expected.
[[noreturn]] void broadcastWalks() {
  // The three records are registered below in order A, B, C, which is the order the expected call
  // lists assume.
  static constinit eTypeInfo a("TestA", 0x7E570020, &eObject::typeInfo, eFactory<eObject, eCreation::abstract>,
                               answerA, false, eCreation::abstract);
  static constinit eTypeInfo b("TestB", 0x7E570021, &eObject::typeInfo, eFactory<eObject, eCreation::abstract>,
                               answerB, false, eCreation::abstract);
  static constinit eTypeInfo c("TestC", 0x7E570022, &eObject::typeInfo, eFactory<eObject, eCreation::abstract>,
                               answerC, false, eCreation::abstract);
  Object::registerTypeInfo(&a);
  Object::registerTypeInfo(&b);
  Object::registerTypeInfo(&c);
  eRefMsg option(eString("parseOption"), new eString2(eString("-x")));
  // 1 takes the option and lets later classes see it too.
  bool ok = broadcastToClasses(&option) && g_calls == std::vector<std::string>{"A", "B", "C"};
  g_calls.clear();
  g_answerB = 0;  // 0 takes it and ends the walk
  ok = ok && broadcastToClasses(&option) && g_calls == std::vector<std::string>{"A", "B"};
  g_calls.clear();
  g_answerB = -1;
  // With every class answering -1, no class takes the option, yet every one is still asked.
  ok = ok && !broadcastToClasses(&option) && g_calls.size() == 3;
  // The child reports through its exit code; 2 means some walk went differently.
  std::exit(ok ? 0 : 2);
}

TEST(BroadcastTest, ParseOptionReachesEveryClassWithoutAnObjectAndStopsAtZero) {
  // The throwaway classes live in a child process only.
  EXPECT_EXIT(broadcastWalks(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
