#include <gtest/gtest.h>

// Each test binary defines this (generated from the libraries it links):
// it calls the class registration of every linked subsystem in subsystem order.
void registerLinkedClasses();

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  registerLinkedClasses();
  return RUN_ALL_TESTS();
}
