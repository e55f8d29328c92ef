#include "platform/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_folder.h"

namespace {

TEST(InstanceLockTest, OneHolderAtATimeAndNoFolderLocksNothing) {
  const std::string folder = makeTestFolder("instancelock");
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "game.lock";
  EXPECT_TRUE(lockSingleInstance(path));
  // Another opening of the file, as another process would make it, finds it held.
  EXPECT_FALSE(lockSingleInstance(path));
  EXPECT_TRUE(std::filesystem::exists(path));
  // Nowhere to keep the file: nothing to tell a second instance by, so the game runs.
  EXPECT_TRUE(lockSingleInstance(folder + "missing/game.lock"));
}

}  // namespace
