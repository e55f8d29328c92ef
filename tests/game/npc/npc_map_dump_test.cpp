// The developer's cost dump of a map: its header and bytes, its bitmap, and
// only the files it was asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game/npc/NPCMap.h"
#include "game/npc/NPCMapDump.h"
#include "render/Bitmap.h"
#include "render/bmpio.h"
#include "tests/support/test_folder.h"

TEST(NpcMapDumpTest, WritesRowsColumnsCostsAndABitmapWhereAsked) {
  // 3 columns x 2 rows; the mark makes (2, 0) a wall whatever it stores.
  eRef<eNPCMap> map = new eNPCMap;
  map->setProbeCylinder(20, 0);
  map->setBounds(ePoint3(0, 0, 0), ePoint3(60, 30, 0));
  ASSERT_EQ(3, map->getColumns());
  ASSERT_EQ(2, map->getRows());
  map->getCell(1, 0).setCost(4);
  map->getCell(0, 1).setCost(9);
  map->getCell(2, 0).setCost(2);
  map->getCell(2, 0).setMark(true);
  map->getCell(2, 1).setCost(14);

  const std::string folder = makeTestFolder("zib2-npcdump");
  ASSERT_FALSE(folder.empty());
  const std::string out = folder + "costs";
  ASSERT_TRUE(writeNPCMapDump(*map, out.c_str()));
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.insert(entry.path().filename());
  EXPECT_EQ((std::set<std::string>{"costs", "costs.bmp"}), files);

  std::ifstream in(out, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Rows (2), then columns (3), as four bytes each with the low byte first, then one cost byte per
  // cell taken column by column: (0,0)=0, (0,1)=9, (1,0)=4, (1,1)=0, the marked (2,0) as 15,
  // (2,1)=14.
  const std::vector<uint8_t> expected = {2, 0, 0, 0, 3, 0, 0, 0, 0, 9, 4, 0, 15, 14};
  EXPECT_EQ(expected, bytes);

  std::ifstream bmp(out + ".bmp", std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(bmp), std::istreambuf_iterator<char>()};
  eRef<eBitmap> bitmap = bmpDecode("costs.bmp", file.data(), int32_t(file.size()));
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(4, bitmap->_width);
  EXPECT_EQ(2, bitmap->_height);
  ASSERT_TRUE(bitmap->isPaletted());
  // As decoded, each bitmap row holds one map row padded to a width of 4 with index 16, a value
  // above any cost.
  const uint8_t row0[] = {0, 4, 15, 16}, row1[] = {9, 0, 14, 16};
  for (int32_t x = 0; x < 4; ++x) {
    EXPECT_EQ(row0[x], bitmap->_pixels[x]) << x;
    EXPECT_EQ(row1[x], bitmap->_pixels[4 + x]) << x;
  }
  // Palette entry k starts 4k bytes in, and its first and third bytes are 255 - 16k, so cost 9
  // gives 111 and cost 14 gives 31.
  EXPECT_EQ(255 - 16 * 9, bitmap->_palette[4 * 9]);
  EXPECT_EQ(255 - 16 * 14, bitmap->_palette[4 * 14 + 2]);
  EXPECT_FALSE(writeNPCMapDump(*map, (folder + "missing/costs").c_str()));
  // A directory already named taken.bmp stands where the bitmap would be written, so the dump
  // returns false.
  std::filesystem::create_directory(folder + "taken.bmp");
  EXPECT_FALSE(writeNPCMapDump(*map, (folder + "taken").c_str())) << "no room for the bitmap";

  // A relative path is the working folder's, for the bitmap as for the costs.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::create_directory(folder + "here");
  // The working folder changes only for the one call and is restored before the result is checked,
  // so a failure cannot leave later tests in the wrong folder.
  std::filesystem::current_path(folder + "here");
  const bool relative = writeNPCMapDump(*map, "costs");
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(relative);
  files.clear();
  for (const auto& entry : std::filesystem::directory_iterator(folder + "here")) files.insert(entry.path().filename());
  EXPECT_EQ((std::set<std::string>{"costs", "costs.bmp"}), files);
  removeTestFolders();
}
