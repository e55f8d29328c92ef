/*
 * Tests the object core: sending messages through per-class static dispatchers, kind tests against
 * type records, factories by creation kind, the instance counter and reference counting. The test
 * classes use the declare and define macros. A dispatcher handles the names it knows and passes
 * the rest to noHandler, which answers -1. eTestDerived reuses eTestBase's dispatcher, so one
 * handler serves both records.
 */
#include <gtest/gtest.h>

#include "core/lang/Msg.h"
#include "core/lang/Object.h"
#include "core/lang/Ref.h"

namespace {

// A class with messages of its own and one that registers its parent's
// dispatcher; their records are used for kind tests only, never registered.
class eTestBase : public eRefCounter {
  E_DECLARE_CLASS(eTestBase);

 public:
  // poke is answered 1 even without an object, and it is only counted on an object.
  static int32_t dispatcher(eObject* object, eMsg* message) {
    if (message->is("poke")) {
      if (object) {
        auto* self = static_cast<eTestBase*>(object);
        self->pokes++;
        self->lastSender = message->_sender;
      }
      return 1;
    }
    return noHandler(object, message);
  }
  ~eTestBase() override {
    if (destroyed) *destroyed = true;
  }
  int pokes = 0;
  eObject* lastSender = nullptr;
  bool* destroyed = nullptr;
};
E_DEFINE_CLASS(eTestBase, "eTestBase", 0x7E570001, &eRefCounter::typeInfo, zeroFilled, eTestBase::dispatcher)

class eTestDerived : public eTestBase {
  E_DECLARE_CLASS(eTestDerived);
};
// The plain creation kind still gives an object of this record.
E_DEFINE_CLASS(eTestDerived, "eTestDerived", 0x7E570002, &eTestBase::typeInfo, plain, eTestBase::dispatcher)

// A class template with one registered instance under its table name.
template <class T>
class eTestBox : public eRefCounter {
  E_DECLARE_CLASS(eTestBox);

 public:
  T value{};
};
E_DECLARE_TEMPLATE_CLASS(eTestBox<uint16_t>);
// The record is found under its table name, not under the C++ spelling.
E_DEFINE_TEMPLATE_CLASS(eTestBox<uint16_t>, "eTestBox<ushort>", 0x7E570003, &eRefCounter::typeInfo, zeroFilled,
                        noHandler)

// Not registered: answers its ancestor's record.
class eTestUnregistered : public eTestDerived {};

TEST(ObjectTest, SendSetsTheSenderBeforeTheTargetHandlesIt) {
  eTestBase sender;
  eTestDerived target;
  eMsg poke(eString("poke"));
  const int32_t sends = eObject_SendCount;
  // send fills _sender before dispatching, returns the handler's answer and adds one to
  // eObject_SendCount.
  EXPECT_EQ(sender.send(&target, &poke), 1);
  EXPECT_EQ(target.lastSender, &sender);
  EXPECT_EQ(poke._sender, &sender);
  EXPECT_EQ(eObject_SendCount, sends + 1);
  EXPECT_EQ(target.pokes, 1);
}

TEST(ObjectTest, UnknownAndCaseDifferentNamesAreNotHandled) {
  eTestBase target;
  eMsg upper(eString("Poke"));
  eMsg other(eString("kick"));
  EXPECT_EQ(target.send(&target, &upper), -1);
  EXPECT_EQ(target.handleMessage(&other), -1);
  EXPECT_EQ(target.pokes, 0);
  eObject plain;
  EXPECT_EQ(plain.handleMessage(&upper), -1);
}

TEST(ObjectTest, DispatchersAnswerClassLevelQuestionsWithoutAnObject) {
  eMsg poke(eString("poke"));
  EXPECT_EQ(eTestDerived::typeInfo.dispatcher(nullptr, &poke), 1);
}

TEST(ObjectTest, KindTestsUseRegisteredRecords) {
  eTestUnregistered u;
  // An unregistered subclass answers the record of its nearest registered ancestor.
  EXPECT_EQ(u.getTypeInfo(), &eTestDerived::typeInfo);
  EXPECT_TRUE(u.isKindOf(&eTestBase::typeInfo));
  EXPECT_TRUE(u.isKindOf(&eObject::typeInfo));
  EXPECT_FALSE(u.isKindOf(&eMsg::typeInfo));
  EXPECT_EQ(eKindCast<eTestBase>(&u), &u);
  EXPECT_EQ(eKindCast<eMsg>(&u), nullptr);
  // A null pointer casts to null.
  EXPECT_EQ(eKindCast<eMsg>(nullptr), nullptr);
}

TEST(ObjectTest, TemplateInstanceAnswersItsTableName) {
  eObject* box = eTestBox<uint16_t>::typeInfo.factory();
  EXPECT_STREQ(box->getTypeInfo()->name, "eTestBox<ushort>");
  // The zero-filled factory leaves value at 0.
  EXPECT_EQ(static_cast<eTestBox<uint16_t>*>(box)->value, 0);
  delete box;
}

TEST(ObjectTest, InstanceCounterCountsEveryConstructor) {
  const int32_t before = Object::IC;
  {
    eObject a;
    // The copy constructor counts too, and each destruction takes its count back off.
    eObject b(a);
    eTestBase c;
    EXPECT_EQ(Object::IC, before + 3);
  }
  EXPECT_EQ(Object::IC, before);
}

TEST(ObjectTest, FactoriesByCreationKind) {
  EXPECT_EQ((eFactory<eTestBase, eCreation::abstract>()), nullptr);
  eObject* zeroed = eTestBase::typeInfo.factory();
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(zeroed->getTypeInfo(), &eTestBase::typeInfo);
  // A factory object starts with no count, so one release deletes it.
  EXPECT_EQ(static_cast<eTestBase*>(zeroed)->refCount(), 0);
  static_cast<eTestBase*>(zeroed)->release();
  eObject* plain = eTestDerived::typeInfo.factory();
  EXPECT_EQ(plain->getTypeInfo(), &eTestDerived::typeInfo);
  delete plain;
  eObject* root = eObject::typeInfo.factory();
  EXPECT_EQ(root->getTypeInfo(), &eObject::typeInfo);
  delete root;
}

TEST(RefCounterTest, LastReleaseDeletes) {
  bool destroyed = false;
  auto* p = new eTestBase;
  p->destroyed = &destroyed;
  {
    eRef<eTestBase> a(p);
    eRef<eTestBase> b(a);
    EXPECT_EQ(p->refCount(), 2);
  }
  EXPECT_TRUE(destroyed);
}

TEST(RefCounterTest, ReleaseOfAnUnreferencedObjectDeletesIt) {
  bool destroyed = false;
  auto* p = new eTestBase;
  p->destroyed = &destroyed;
  p->release();
  EXPECT_TRUE(destroyed);
}

TEST(RefCounterTest, CopiesStartUnreferenced) {
  eTestBase a;
  a.addRef();
  // A copy starts unreferenced and leaves the source's count alone.
  eTestBase b(a);
  EXPECT_EQ(b.refCount(), 0);
  EXPECT_EQ(a.refCount(), 1);
}

}  // namespace
