/*
 * Exercises eToolFS over files that `put` places under the fixture's root. It covers lookup in the
 * media path and then the local media path, verbose output, the open callback, read/seek/size and
 * fatal misuse. It also covers making paths and copying under save/, size and time queries, and
 * the load-test recorder. TearDown puts the global verbose flag, callback and local media path
 * back to their defaults so each test starts from the same state.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "core/io/LoadTest.h"
#include "core/io/Paths.h"
#include "core/io/ToolFS.h"
#include "core/lang/Exception.h"
#include "core/platform/mem.h"
#include "file_fixture.h"

namespace {

// Counts fileOpened calls; the first test expects exactly two, one for each successful open before
// the count is checked.
struct OpenCounter : eFS::FileOpenCallback {
  int opens = 0;
  void fileOpened() override { ++opens; }
};

class ToolFSTest : public FileLayerTest {
 protected:
  void TearDown() override {
    eToolFS::setVerbose(false);
    // The callback points at a stack OpenCounter, so it must be cleared before that object is
    // gone.
    eToolFS::setFileOpenCallback(nullptr);
    setLocalMediaPath("./media/");
    FileLayerTest::TearDown();
  }
};

TEST_F(ToolFSTest, OpensMediaPathThenLocalMediaPath) {
  put("media/a.txt", "abc");
  put("media/local/b.txt", "local");
  // With "local" set, b.txt is found only under media/local, while a.txt is still found in media/
  // first.
  setLocalMediaPath("local");
  OpenCounter counter;
  eToolFS::setFileOpenCallback(&counter);
  eToolFS::setVerbose(true);
  testing::internal::CaptureStdout();
  int h = eToolFS::open("a.txt");
  char buf[8] = {};
  eToolFS::read(h, buf, 3);
  eToolFS::close(h);
  // Verbose mode prints the resolved path and the size in bytes of each opened file.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "file './media/a.txt' / size: 3 [.]\n");
  EXPECT_STREQ(buf, "abc");
  eToolFS::setVerbose(false);

  h = eToolFS::open("b.txt");
  EXPECT_EQ(eToolFS::size(h), 5);
  // Seeking to 2 in "local" and reading 3 bytes yields "cal".
  eToolFS::seek(h, 2);
  eToolFS::read(h, buf, 3);
  eToolFS::close(h);
  EXPECT_EQ(std::string(buf, 3), "cal");
  EXPECT_EQ(counter.opens, 2);

  try {
    eToolFS::open("none");
    FAIL();
  } catch (const eFileNotFoundException& e) {
    // A name found in neither folder throws, and the message names the local-path candidate.
    EXPECT_STREQ(e.message().c_str(), "File not found: local/none");
  }
  // Asking for 4 bytes from the 3-byte a.txt is fatal rather than a short read.
  EXPECT_FATAL(eToolFS::read(eToolFS::open("a.txt"), buf, 4), "cannot read 4 bytes.");
  EXPECT_FATAL(eToolFS::grabData(), "eFS::grabData not implemented in this eFS.");
}

TEST_F(ToolFSTest, CreatesCopiesAndReportsStatus) {
  put("media/levels/x.bin", "payload");
  // Only the directories are made, under save/: "copy/levels" exists afterwards, and the last
  // component is left as a file name.
  eToolFS::makePath("copy/levels/x.bin");
  EXPECT_TRUE(std::filesystem::is_directory(root + "save/copy/levels"));
  // Destination first, then source: the media file levels/x.bin is written to
  // save/copy/levels/x.bin.
  eToolFS::copyFile("copy/levels/x.bin", "levels/x.bin");
  EXPECT_EQ(slurp("save/copy/levels/x.bin"), "payload");

  const int h = eToolFS::create("made.txt");
  eToolFS::write(h, "made", 4);
  eToolFS::close(h);
  int32_t size = 0;
  // With true the data reads as a C string, so "made" is followed by a zero byte; the buffer is
  // released with memFree.
  uint8_t* data = eToolFS::loadFile("made.txt", &size, true);
  EXPECT_STREQ(reinterpret_cast<char*>(data), "made");
  memFree(data);

  EXPECT_EQ(eToolFS::fileSize("levels/x.bin"), 7);
  EXPECT_EQ(eToolFS::fileSize("missing"), -1);
  int y = 0, mo = 0, d = 0, hr = 0, mi = 0;
  // Only the year is compared with now; the month must fall in 1..12, and a missing file returns
  // false.
  ASSERT_TRUE(eToolFS::fileTime("levels/x.bin", &y, &mo, &d, &hr, &mi));
  const std::time_t now = std::time(nullptr);
  std::tm t;
  localtime_r(&now, &t);
  EXPECT_EQ(y, t.tm_year + 1900);
  EXPECT_TRUE(mo >= 1 && mo <= 12);
  EXPECT_FALSE(eToolFS::fileTime("missing", &y, &mo, &d, &hr, &mi));

  EXPECT_FATAL(eToolFS::create("no/such/folder/f"), "cannot create file no/such/folder/f / 2.");
  EXPECT_FATAL(eToolFS::copyFile("no/such/f", "levels/x.bin"), "cannot create output file 'no/such/f'.");
}

TEST_F(ToolFSTest, LoadTestRecordsEveryOpenAndCopiesEachFileOnce) {
  put("media/a.ini", "a");
  put("media/b.ini", "b");
  eToolFS::close(eToolFS::open("a.ini"));  // before the recorder starts: not recorded
  testing::internal::CaptureStderr();
  // Opens made before this call are not recorded; the one above is absent from the log.
  eFS_beginLoadTest();
  for (const char* name : {"a.ini", "A.INI", "b.ini", "a.ini"}) eToolFS::close(eToolFS::open(name));
  loadTestRecord("\n?startLang\n");
  testing::internal::CaptureStdout();
  eFS_endLoadTest(true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            ".       src: a.ini\n        dst: loadtest/a.ini\n"
            ".       src: b.ini\n        dst: loadtest/b.ini\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "eFS_beginLoadTest()\neFS_endLoadTest(): 5 files, 25 bytes for name table\n");
  // Every open is logged in order with its name lowered (A.INI becomes a.ini), and loadTestRecord
  // text is appended verbatim, whereas each distinct file is copied only once into save/loadtest/.
  EXPECT_EQ(slurp("save/files_win32.Log"), "a.ini\na.ini\nb.ini\na.ini\n\n?startLang\n\n");
  EXPECT_EQ(slurp("save/loadtest/a.ini"), "a");
  EXPECT_EQ(slurp("save/loadtest/b.ini"), "b");
}

}  // namespace
