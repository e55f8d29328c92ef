#include "platform/window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// The lock names its holder; a file left by a process that is gone (nobody
// holds it) is taken over, whatever number it held.
TEST(InstanceLockTest, TheLockNamesItsHolderAndAFileLeftBehindIsTakenOver) {
  const std::string folder = makeTestFolder("instancelock");
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "left.lock";
  std::ofstream(path) << "99999999\nmore";
  EXPECT_EQ(lockHolder(path), "99999999");
  EXPECT_TRUE(lockSingleInstance(path));
  EXPECT_EQ(lockHolder(path), std::to_string(getpid()));
  EXPECT_EQ(lockHolder(folder + "none.lock"), "");
}

}  // namespace
