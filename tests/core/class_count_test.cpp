#include <gtest/gtest.h>

#include <thread>

#include "core/lang/ClassCount.h"
#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "tests/support/death_output.h"

namespace {

// Records only: a count keys on the record, registered or not.
class eCountBase : public eRefCounter {
  E_DECLARE_CLASS(eCountBase);
};
E_DEFINE_CLASS(eCountBase, "eCountBase", 0x7E57C001, &eRefCounter::typeInfo, zeroFilled, noHandler)

class eCountDerived : public eCountBase {
  E_DECLARE_CLASS(eCountDerived);

 public:
  eCountBase member;  // a whole object of its own inside this one
};
E_DEFINE_CLASS(eCountDerived, "eCountDerived", 0x7E57C002, &eCountBase::typeInfo, plain, noHandler)

TEST(ClassCountTest, CountsEachObjectAsItsOwnClassOnce) {
  eRef<eCountDerived> before = new eCountDerived;
  eClassCount count;
  eRef<eCountDerived> kept = new eCountDerived;                                     // derived + member base
  eRef<eCountDerived> made = eKindCast<eCountDerived>(eCountDerived::typeInfo.factory());  // the same
  { eRef<eCountBase> released = new eCountBase; }                                    // counted at its last release
  eCountBase onStack;                                                                // lives at the settle
  delete new eCountBase;                                                             // gone uncounted
  count.settle();
  EXPECT_EQ(count.made(&eCountDerived::typeInfo), 2);
  EXPECT_EQ(count.made(&eCountBase::typeInfo), 4);
  // Bases of a counted object are not counted for it.
  EXPECT_EQ(count.made(&eRefCounter::typeInfo), 0);
  EXPECT_EQ(count.made(&eObject::typeInfo), 0);

  // A second settle counts only what came since; released, it is not counted again.
  eRef<eCountBase> later = new eCountBase;
  count.settle();
  later = nullptr;
  kept = nullptr;
  count.settle();
  EXPECT_EQ(count.made(&eCountBase::typeInfo), 5);
  EXPECT_EQ(count.made(&eCountDerived::typeInfo), 2);
}

TEST(ClassCountTest, OtherThreadsAndObjectsAfterTheCountAreNotCounted) {
  {
    eClassCount count;
    std::thread other([] {
      eRef<eCountBase> a = new eCountBase;
      eRef<eCountBase> b = new eCountBase;
    });
    other.join();
    count.settle();
    EXPECT_EQ(count.made(&eCountBase::typeInfo), 0);
  }
  EXPECT_EQ(theClassCount, nullptr);
  eRef<eCountBase> after = new eCountBase;
  eClassCount next;
  next.settle();
  EXPECT_EQ(next.made(&eCountBase::typeInfo), 0);
}

TEST(ClassCountDeathTest, OneCountAtATime) {
  EXPECT_EXIT(
      {
        prepareToDie();
        eClassCount first;
        eClassCount second;
      },
      ::testing::ExitedWithCode(1), "eClassCount: a count is running already\\.");
}

}  // namespace
