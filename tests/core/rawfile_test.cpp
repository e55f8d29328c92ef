/*
 * Tests the raw file layer over a temporary folder tree built with put: a name is looked up in the
 * save folder before the media folder, Windows-style and odd path spellings still find their file,
 * and names that climb out of those folders fail as not found. Synchronous, positional and
 * whole-file loads must return the bytes written, and read failures end the process with the
 * messages EXPECT_FATAL checks here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/io/FS.h"
#include "core/io/RawFile.h"
#include "core/lang/Exception.h"
#include "core/platform/mem.h"
#include "file_fixture.h"

namespace {

class RawFileTest : public FileLayerTest {
 protected:
  // Opens the name for plain reads, sizes the string from rawFileSize so that one readFile takes
  // the whole content, and closes the handle before returning.
  std::string readAll(const char* name) {
    const int h = eFS::openRaw(name, false);
    std::string s(rawFileSize(h), '\0');
    readFile(h, s.data(), int32_t(s.size()));
    rawCloseFile(h);
    return s;
  }
  // Returns the message of the not-found exception the open throws, or "opened" when the open
  // succeeds, so a test compares one string for both outcomes.
  std::string missingMessage(const char* name) {
    try {
      rawCloseFile(eFS::openRaw(name, false));
    } catch (const eFileNotFoundException& e) {
      return e.message().c_str();
    }
    return "opened";
  }
};

TEST_F(RawFileTest, SaveFolderComesBeforeMediaFolder) {
  put("save/both.txt", "from save");
  put("media/both.txt", "from media");
  put("media/only.txt", "media only");
  EXPECT_EQ(readAll("both.txt"), "from save");
  EXPECT_EQ(readAll("only.txt"), "media only");
  // A name found in neither folder reports the name exactly as it was given.
  EXPECT_EQ(missingMessage("x"), "File not found: x");
}

TEST_F(RawFileTest, WindowsNamesFindTheirFiles) {
  put("media/levels/l01/misc.ini", "ini");
  EXPECT_EQ(readAll("Levels\\L01\\MISC.ini"), "ini");
  EXPECT_EQ(readAll(".\\levels\\\\l01//misc.ini"), "ini");
  // The engine's own write prefix names the first search folder.
  EXPECT_EQ(readAll("./media/levels/l01/misc.ini"), "ini");
}

TEST_F(RawFileTest, NamesLeavingTheSearchFoldersAreNotFound) {
  put("x", "outside");
  put("save/sub/y", "inside");
  // Each name climbs above a search folder, is absolute, carries a drive or is empty; all must
  // fail as not found even though "x" exists at the fixture root.
  for (const char* name : {"../x", "sub/../../x", "..\\x", "/etc/hostname", "C:\\x", "c:x", ""})
    EXPECT_EQ(missingMessage(name), std::string("File not found: ") + name) << name;
}

TEST_F(RawFileTest, OtherOpenFailuresSayTheirCause) {
  std::filesystem::create_directories(root + "save/folder");
  testing::internal::CaptureStderr();
  EXPECT_EQ(missingMessage("folder"), "File not found: folder");
  const std::string err = testing::internal::GetCapturedStderr();
  // The caller only sees not found, but the stderr report names the folder searched and the
  // system's reason for the directory.
  EXPECT_NE(err.find("cannot open 'folder' in '" + root + "save/': Is a directory"), std::string::npos)
      << err;
}

TEST_F(RawFileTest, PositionalReadsFollowTheReadOffset) {
  put("media/p.bin", "0123456789abcdef");
  const int h = eFS::openRaw("p.bin", true);
  char buf[5] = {};
  isyncFile(h);  // nothing in flight: returns at once
  seekFile(h, 10);
  // seekFile sets the offset that the positional read starts from: offset 10 of "0123456789abcdef"
  // gives "abcd".
  ireadFile(h, buf, 4);
  isyncFile(h);
  EXPECT_STREQ(buf, "abcd");
  ireadFile(h, buf, 2);  // continues after the last read
  isyncFile(h);
  EXPECT_EQ(std::string(buf, 2), "ef");
  rawCloseFile(h);
}

TEST_F(RawFileTest, ReadFailuresAreFatal) {
  put("media/short.bin", "abc");
  char buf[8];
  // Asking a plain read for 8 bytes from a 3-byte file is fatal at once.
  EXPECT_FATAL(readFile(eFS::openRaw("short.bin", false), buf, 8), "Unable to read file - no data.");
  EXPECT_FATAL(
      {
        const int h = eFS::openRaw("short.bin", true);
        ireadFile(h, buf, 8);
        isyncFile(h);
      },
      "isyncFile: bytesRead (3) != _NumPendingBytes (8)");
  // A positional read starting at the end fails in ireadFile itself, before any isyncFile, whereas
  // the case above fails only when isyncFile finds 3 bytes arrived of the 8 queued.
  EXPECT_FATAL(
      {
        const int h = eFS::openRaw("short.bin", true);
        seekFile(h, 3);
        ireadFile(h, buf, 8);
      },
      "ireadFile: ERROR_HANDLE_EOF");
}

TEST_F(RawFileTest, LoadFileWithoutStream) {
  put("media/t.txt", "text");
  int32_t size = 0;
  // The lowercase file is found through an uppercase name, and EXPECT_STREQ needs a zero right
  // after the 4 counted bytes.
  uint8_t* data = eFS::loadFile("T.TXT", &size, true);
  EXPECT_EQ(size, 4);
  EXPECT_STREQ(reinterpret_cast<char*>(data), "text");
  memFree(data);
  put("media/empty", "");
  // An empty file is fatal rather than returned as a zero-size buffer.
  EXPECT_FATAL(eFS::loadFile("empty", &size, false), "file 'empty' was null - not reading");

  // With no group begun, openGroupFile still finds the loose file, and its handle works with
  // getFileSize, read and closeFile.
  const int h = eFS::openGroupFile("t.txt");
  char buf[4];
  EXPECT_EQ(eFS::getFileSize(h), 4);
  EXPECT_EQ(eFS::read(h, buf, 4), 4);
  eFS::closeFile(h);
  EXPECT_EQ(std::string(buf, 4), "text");
}

}  // namespace
