#include "platform/window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_folder.h"

namespace {

TEST(InstanceLockTest, OneHolderAtATimeAndAFileThatCannotBeOpenedLocksNothing) {
  const std::string folder = makeTestFolder("instancelock");
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "game.lock";
  EXPECT_EQ(lockSingleInstance(path), InstanceLock::taken);
  // Another opening of the file, as another process would make it, finds it held.
  EXPECT_EQ(lockSingleInstance(path), InstanceLock::held);
  EXPECT_TRUE(std::filesystem::exists(path));
  // Nowhere to keep the file, or a folder in its place: nothing to tell a
  // second instance by, and errno says why.
  const struct {
    std::string path;
    int cause;
  } cases[] = {{folder + "missing/game.lock", ENOENT}, {folder + "folder.lock", EISDIR}};
  std::filesystem::create_directories(folder + "folder.lock");
  for (const auto& c : cases) {
    errno = 0;
    EXPECT_EQ(lockSingleInstance(c.path), InstanceLock::unavailable) << c.path;
    EXPECT_EQ(errno, c.cause) << c.path;
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder + "folder.lock"));
}

// The lock names its holder; a file left by a process that is gone (nobody
// holds it) is taken over, whatever number it held.
TEST(InstanceLockTest, TheLockNamesItsHolderAndAFileLeftBehindIsTakenOver) {
  const std::string folder = makeTestFolder("instancelock");
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "left.lock";
  std::ofstream(path) << "99999999\nmore";
  EXPECT_EQ(lockHolder(path), "99999999");
  EXPECT_EQ(lockSingleInstance(path), InstanceLock::taken);
  EXPECT_EQ(lockHolder(path), std::to_string(getpid()));
  EXPECT_EQ(lockHolder(folder + "none.lock"), "");
}

}  // namespace
