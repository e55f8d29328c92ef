/*
 * Exercises eCloner on TestLink graphs: a null request, one copy reused for repeated requests,
 * shared children and cycles kept in the copy, and the fatal report for a class with no clone.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

#include "archive_test_classes.h"

namespace {

TEST(ClonerTest, NullAndRepeatedRequests) {
  // The argument turns sharesControllers on here and off for the cloner at 222.
  eCloner cloner(1);
  EXPECT_TRUE(cloner.sharesControllers());
  EXPECT_EQ(cloner.clone(nullptr), nullptr);
  eRef<TestLink> source = new TestLink(3);
  eRef<TestLink> copy = cloner.cloneAs(source.get());
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_NE(copy.get(), source.get());
  EXPECT_EQ(copy->value, 3);
  // The same source given to the same cloner returns the copy already made.
  EXPECT_EQ(cloner.clone(source), copy.get());

  eCloner second(0);
  EXPECT_FALSE(second.sharesControllers());
  // A separate cloner keeps its own record of copies, so it makes a fresh one.
  eRef<TestLink> other = second.cloneAs(source.get());
  EXPECT_NE(other.get(), copy.get());
}

TEST(ClonerTest, SharedChildStaysSharedAndCyclesClose) {
  eRef<TestLink> root = new TestLink(1);
  root->a = new TestLink(2);
  root->b = new TestLink(3);
  root->a->a = root->b->a = new TestLink(4);
  root->a->a->b = root;  // cycle back to the root
  eRef<TestLink> copy;
  {
    eCloner cloner(1);
    // The cloner is gone before the checks, so the copy must outlive it.
    copy = cloner.cloneAs(root.get());
  }
  EXPECT_EQ(copy->a->a.get(), copy->b->a.get());
  EXPECT_NE(copy->a->a.get(), root->a->a.get());
  EXPECT_EQ(copy->a->a->value, 4);
  EXPECT_EQ(copy->a->a->b.get(), copy.get());
  // Two counts, one each from copy->a and copy->b, which share the node.
  EXPECT_EQ(copy->a->a->refCount(), 2);
  // Both cycles are cut so each graph can be freed by its counts.
  root->a->a->b = nullptr;
  copy->a->a->b = nullptr;
}

TEST(ClonerDeathTest, ClassWithoutCloneIsFatal) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        eRef<eRefCounter> plain = new eRefCounter;
        eCloner cloner(1);
        cloner.clone(plain);
      },
      ::testing::ExitedWithCode(1), "^\nError\\[Cloner\\([0-9]+\\)\\]: no clone in eRefCounter\\.\n");
}

}  // namespace
