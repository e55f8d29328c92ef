// Archives on files and in pack streams.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/archive_bytes.h"
#include "core/io/Archive.h"
#include "core/io/FS.h"
#include "core/lang/Exception.h"
#include "core/lang/GeoArray.h"
#include "core/lang/TypedMsg.h"
#include "file_fixture.h"
#include "tools/pack/PackWriter.h"

namespace {

using Bytes = ArchiveBytes;

// A message whose argument is a large array: more than one 256 KB chunk.
eRefMsg* bigScene(int32_t elements) {
  // Each element's x is its index, so the check after loading can tell elements apart; 50000
  // elements make 800 KB, spanning several 256 KB chunks.
  auto* array = new e3fXArray(elements);
  for (int32_t i = 0; i < elements; ++i) (*array)[i] = {float(i), 1, 2, 3};
  auto* msg = new eRefMsg(eString("scene"), array);
  // The message names itself as sender, so the archive must resolve a reference back to the object
  // it is still reading.
  msg->_sender = msg;
  return msg;
}

void expectBigScene(eObject* object, int32_t elements) {
  eRef<eRefMsg> msg = eKindCast<eRefMsg>(object);
  ASSERT_NE(msg.get(), nullptr);
  EXPECT_TRUE(msg->is("scene"));
  // The sender must come back as the loaded message itself, not as a copy.
  EXPECT_EQ(msg->_sender, msg.get());
  auto* array = eKindCast<e3fXArray>(msg->_arg.get());
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->count, elements);
  // Samples every 997th element and the last one, so a badly joined chunk boundary shows without
  // checking every element.
  for (int32_t i = 0; i < elements; i += 997) EXPECT_EQ((*array)[i].x, float(i));
  EXPECT_EQ((*array)[elements - 1].x, float(elements - 1));
}

class ArchiveFileTest : public FileLayerTest {};
using ArchiveFileDeathTest = ArchiveFileTest;

TEST_F(ArchiveFileTest, SavedFileLoadsAcrossChunks) {
  const int32_t n = 50000;  // 800 KB of elements
  eRef<eRefMsg> scene = bigScene(n);
  ASSERT_TRUE(eArchive::saveObject("levels/big.ar", scene, 137, false));
  // Saved with a forward slash in lower case and loaded with a backslash in upper case: the file
  // layer must match both spellings to one file.
  expectBigScene(eArchive::loadObject("levels\\BIG.ar", 84, 137), n);
  // Undoes the self-reference that bigScene set before the scene is released.
  scene->_sender = nullptr;
}

TEST_F(ArchiveFileTest, PackReadEqualsDiskRead) {
  const int32_t n = 40000;
  eRef<eRefMsg> scene = bigScene(n);
  eArchive out;
  out.beginSave(137, false);
  eObject* root = scene.get();
  out.serializeObject(&root);
  out.SaveClose();
  // Copies the saved image so the same bytes can be stored as a loose file and twice inside a
  // pack.
  const Bytes image(out.data(), out.data() + out.length());
  putBytes("media/one.ar", image);
  putBytes("media/lvl.PAK", buildPack("lvl", {{"misc.ini", {'x'}}, {"one.ar", image}, {"two.ar", image}}, {}));

  // Before the group begins, one.ar is read from the loose file under media.
  expectBigScene(eArchive::loadObject("one.ar", 84, 137), n);
  eFS::beginGroup("lvl", "us");
  int32_t size = 0;
  // Reading another pack entry first makes the archive loads below follow an earlier read from the
  // same pack.
  memFree(eFS::loadFile("misc.ini", &size, false));
  // Inside the group the same names must still give the same objects, whichever source the loader
  // uses.
  expectBigScene(eArchive::loadObject("one.ar", 84, 137), n);
  expectBigScene(eArchive::loadObject("two.ar", 84, 137), n);
  eFS::endGroup();
  scene->_sender = nullptr;
}

TEST_F(ArchiveFileTest, MissingFileThrows) {
  EXPECT_THROW(eArchive::loadObject("nowhere.ar", 84, 137), eFileNotFoundException);
}

// The count of a version-6 archive is read only from a 150-byte first chunk.
TEST_F(ArchiveFileTest, Version6CountDependsOnTheFileSize) {
  // Only 150 bytes makes the first chunk exactly the expected size; 149 and 151 fall on either
  // side of it.
  for (int32_t size : {149, 150, 151}) {
    Bytes b = {'b', 'r', 'i', 'x'};
    putInt(b, 6);
    putInt(b, 7);
    b.resize(size_t(size), 0);
    putBytes("media/v6.ar", b);
    eArchive in;
    in.openRead("v6.ar");
    in.beginLoad(6, 20, true);
    // At 150 bytes the count after magic and version is consumed, reaching offset 12; otherwise
    // reading stops at 8 and the table falls back to 100000 entries.
    EXPECT_EQ(in.offset(), size == 150 ? 12 : 8) << size;
    EXPECT_EQ(in.refTable().size, size == 150 ? 7 : 100000) << size;
    // Reads whatever remains so that isAtEnd holds for every size.
    std::vector<uint8_t> rest(size_t(in.remaining()));
    in.serializeBytes(rest.data(), int32_t(rest.size()));
    EXPECT_TRUE(in.isAtEnd());
    in.closeRead();
  }
}

TEST_F(ArchiveFileDeathTest, TruncatedFileFailsToRead) {
  eRef<eIntMsg> msg = new eIntMsg(eString("n"), 5);
  eArchive out;
  out.beginSave(137, false);
  eObject* root = msg.get();
  out.serializeObject(&root);
  out.SaveClose();
  // Drops the last byte, so the final record ends one byte short.
  const Bytes image(out.data(), out.data() + out.length() - 1);
  putBytes("media/cut.ar", image);
  // A short file is fatal with the file's name, not an exception.
  EXPECT_FATAL(eArchive::loadObject("cut.ar", 84, 137), "archive cut.ar failed to read.\n");
}

}  // namespace
