#include <gtest/gtest.h>

#include "core/lang/Startup.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  coreStartup();
  return RUN_ALL_TESTS();
}
