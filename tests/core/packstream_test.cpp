#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/io/FS.h"
#include "file_fixture.h"
#include "tools/pack/PackWriter.h"

namespace {

PackItem item(const std::string& name, const std::string& text) {
  return {name, std::vector<uint8_t>(text.begin(), text.end())};
}

PackItem filled(const std::string& name, size_t n, char c) { return item(name, std::string(n, c)); }

struct Progress : eFS::StreamProgressCallback {
  std::vector<std::pair<int32_t, int32_t>> calls;
  void streamProgress(int32_t delivered, int32_t total) override { calls.push_back({delivered, total}); }
};

class PackStreamTest : public FileLayerTest {
 protected:
  void TearDown() override {
    eFS::setStreamProgressCallback(nullptr);
    FileLayerTest::TearDown();
  }

  void writePack(const std::vector<uint8_t>& image, const std::string& name = "lvl") {
    putBytes("media/" + name + ".PAK", image);
  }

};

TEST_F(PackStreamTest, DeliversCommonPartThenTheChosenSection) {
  // The common part is far shorter than the first read: the language bytes
  // that follow it must not pass for common data.
  writePack(buildPack("lvl", {filled("a.ini", 300, 'a'), item("B.ar", "bee")},
                      {{"pl", {item("speech.wav", "polish")}}, {"us", {item("speech.wav", "english"), item("u", "only us")}}}));
  Progress progress;
  eFS::setStreamProgressCallback(&progress);
  testing::internal::CaptureStdout();
  eFS::beginGroup("lvl", "us");
  EXPECT_TRUE(eFS::isGroupOpen());
  EXPECT_EQ(load("a.ini"), std::string(300, 'a'));
  EXPECT_EQ(load("b.AR"), "bee");  // names match without regard to case
  EXPECT_EQ(load("speech.wav"), "english");
  EXPECT_EQ(load("u"), "only us");
  eFS::endGroup();
  EXPECT_FALSE(eFS::isGroupOpen());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // header + two items of the common part, two items of the us section
  const int32_t total = 128 + (128 + 384) + (128 + 128) + (128 + 128) + (128 + 128);
  ASSERT_FALSE(progress.calls.empty());
  for (size_t i = 1; i < progress.calls.size(); ++i)
    EXPECT_LE(progress.calls[i - 1].first, progress.calls[i].first);
  EXPECT_EQ(progress.calls.back(), std::make_pair(total, total));
}

TEST_F(PackStreamTest, LargeCommonPartAndSkippedSection) {
  // Item data fills each part exactly: 524288, 131072 and 65536 bytes.
  std::vector<uint8_t> image =
      buildPack("lvl", {filled("c", 524288 - 256, 'c')},
                {{"pl", {filled("p", 131072 - 128, 'p')}}, {"us", {filled("u", 65536 - 128, 'u')}}});
  ASSERT_EQ(image.size(), 720896u);
  // Garbage in the pl section goes unnoticed: it is never read.
  std::fill(image.begin() + 524288, image.begin() + 655360, 0xEE);
  writePack(image);
  Progress progress;
  eFS::setStreamProgressCallback(&progress);
  eFS::beginGroup("lvl", "us");
  EXPECT_EQ(load("c"), std::string(524288 - 256, 'c'));
  EXPECT_EQ(load("u"), std::string(65536 - 128, 'u'));
  eFS::endGroup();
  // 524288 + 65536: the 131072 bytes of the pl section are never delivered.
  EXPECT_EQ(progress.calls.front(), std::make_pair(196608, 589824));
  EXPECT_EQ(progress.calls.back(), std::make_pair(589824, 589824));
}

TEST_F(PackStreamTest, LanguageChoice) {
  writePack(buildPack("lvl", {}, {{"pl", {item("t", "first pl")}}, {"us", {item("t", "us")}},
                                  {"pl", {item("t", "second pl")}}}));
  testing::internal::CaptureStdout();
  eFS::beginGroup("lvl", "xx");
  EXPECT_EQ(load("t"), "first pl");
  eFS::endGroup();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Lang not found: using 1st one...");

  eFS::beginGroup("lvl", "pl");  // of equal tags the first is used
  EXPECT_EQ(load("t"), "first pl");
  eFS::endGroup();

  writePack(buildPack("lvl", {item("t", "common")}, {}));
  Progress progress;
  eFS::setStreamProgressCallback(&progress);
  testing::internal::CaptureStdout();
  eFS::beginGroup("lvl", "us");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(load("t"), "common");
  eFS::endGroup();
  EXPECT_EQ(progress.calls.back(), std::make_pair(384, 384));  // total = common size
}

TEST_F(PackStreamTest, ASectionsSpeechFollowsTheAlignmentOfItsOwnStart) {
  // No common part: each language holds the whole level, its speech after
  // the alignment the loader skips to once the level's files are read.
  std::vector<uint8_t> image = buildPack(
      "lvl", {},
      {{"pl", {item("level.ar", "pl level")}, {item("speech.wav", "pl speech")}},
       {"en", {item("level.ar", "en level"), filled("big", 300000, 'b')}, {item("speech.wav", "en speech")}}});
  // Both sections padded to the boundary after their speech; en's reaches
  // into the stream's second read.
  ASSERT_EQ(image.size(), size_t(128 + 2 * 65536 + 6 * 65536));
  writePack(image);
  for (const char* language : {"pl", "en"}) {
    SCOPED_TRACE(language);
    testing::internal::CaptureStdout();
    eFS::beginGroup("lvl", language);
    EXPECT_EQ(load("level.ar"), std::string(language) + " level");
    if (language[0] == 'e') {
      EXPECT_EQ(load("big"), std::string(300000, 'b'));
    }
    eFS::alignGroup();
    EXPECT_EQ(load("speech.wav"), std::string(language) + " speech");
    eFS::endGroup();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

// A copy of a level's pack in the save folder shadows the game's own: one the
// stream would refuse, or one without the player's language, goes aside with
// one message and the media folder's is read; a good one stays and is read.
TEST_F(PackStreamTest, ABadPackInTheSaveFolderGoesAsideForTheGamesOwn) {
  const std::vector<uint8_t> good =
      buildPack("lvl", {item("t", "media")},
                {{"en", {item("s", "en")}}, {"de", {item("s", "de")}, {item("w", "media")}}});
  std::vector<uint8_t> badMagic = buildPack("lvl", {item("t", "saved")}, {{"de", {item("s", "de")}}});
  badMagic[0] = 'X';
  // Header and sizes right, the items behind them not: the common part at
  // 128, German from 384, its speech after the padding at 384 + 65536.
  const std::vector<uint8_t> withSpeech =
      buildPack("lvl", {item("t", "saved")}, {{"en", {}}, {"de", {item("s", "de")}, {item("w", "speech")}}});
  const auto damaged = [&](size_t from, size_t to, uint8_t byte) {
    std::vector<uint8_t> image = withSpeech;
    for (size_t i = from; i < to; ++i) image[i] = byte == 0 ? 0 : uint8_t(byte + i * 37);
    return image;
  };
  const size_t end = withSpeech.size(), speech = 384 + 65536;
  // Zeros where the German section's second item was: padding in a section
  // of 512 bytes, where the stream's skip cannot land on a boundary.
  std::vector<uint8_t> offBoundary =
      buildPack("lvl", {item("t", "saved")}, {{"de", {item("s", "de"), filled("z", 200, 'z')}}});
  std::fill(offBoundary.begin() + 640, offBoundary.begin() + 768, 0);
  // One byte changed, all else whole: the check sums tell.
  const auto changed = [&](size_t at, uint8_t byte) {
    std::vector<uint8_t> image = withSpeech;
    image[at] = byte;
    return image;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> saved;
    const char* why;  // "" when the saved pack is read
  } cases[] = {
      {"no German section", buildPack("lvl", {item("t", "saved")}, {{"en", {item("s", "en")}}}),
       "it has no section for the language 'de'"},
      {"bad magic", badMagic, "its stream magic is invalid"},
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 300), "it has 300 bytes"},
      {"sizes beyond the file", std::vector<uint8_t>(good.begin(), good.end() - 128), "its sizes do not fit the file"},
      {"garbage body", damaged(128, end, 0xA5), "no item begins at byte 128"},
      {"zero body", damaged(128, end, 0), "no item begins at byte 128"},
      {"a German item's size past its section", damaged(388, 392, 0x7F), "its item at byte 384 reaches past its part"},
      {"German speech garbage", damaged(speech, speech + 4, 0x31), "no item begins at byte 65920"},
      {"padding off the boundary", offBoundary, "its padding at byte 640 ends off the section's 64 KB boundary"},
      {"an empty last item", buildPack("lvl", {item("t", "saved")}, {{"de", {item("s", "de"), item("e", "")}}}),
       "its item at byte 640 is empty at the stream's end"},
      {"an empty last common item", buildPack("lvl", {item("t", "saved"), item("e", "")}, {{"de", {}}}),
       "its item at byte 384 is empty at the stream's end"},
      {"another stream's name", buildPack("other", {item("t", "saved")}, {{"de", {item("s", "de")}}}),
       "its stream name is not lvl"},
      {"zeros at the German section's start", damaged(384, 512, 0), "no item begins at byte 384"},
      {"a byte of a German item's name", changed(400, 'x'), "its item at byte 384 does not hold its check sum"},
      {"a byte of a German item's data", changed(512, 'D'), "its item at byte 384 does not hold its check sum"},
      {"a byte of the speech's name", changed(speech + 16, 'W'), "its item at byte 65920 does not hold its check sum"},
      {"a byte of the header", changed(64, 'E'), "its header does not hold its check sum"},
      {"a header without its check sum", [&] {
         std::vector<uint8_t> image = withSpeech;
         std::fill(image.begin() + 8, image.begin() + 12, 0);
         return image;
       }(),
       "its header does not hold its check sum"},
      // The padding before the speech is zeros; the English section is never read.
      {"good", withSpeech, ""},
  };
  writePack(good);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root + "save");
    putBytes("save/lvl.PAK", c.saved);
    testing::internal::CaptureStderr();
    eFS::checkGroup("lvl", "de");
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string saved = root + "save/lvl.PAK";
    if (c.why[0]) {
      EXPECT_EQ(said, saved + " is damaged (" + c.why + "); it is kept as " + saved +
                          ".damaged, and the game's own pack is read.\n");
      EXPECT_TRUE(std::filesystem::exists(saved + ".damaged"));
    } else {
      EXPECT_EQ(said, "");
    }
    testing::internal::CaptureStdout();
    eFS::beginGroup("lvl", "de");
    EXPECT_EQ(load("t"), c.why[0] ? "media" : "saved");
    EXPECT_EQ(load("s"), "de");
    eFS::endGroup();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

// A copy whole by its sums can still end the load (here an empty file where
// the load needs data): the fatal stop sets it aside first, so that the next
// start reads the game's own pack. A stop in the game's own pack touches
// nothing.
TEST_F(PackStreamTest, ACopyThatEndsTheLoadGoesAsideForTheNextStart) {
  writePack(buildPack("lvl", {item("t", "media"), item("e", "")}, {{"de", {item("s", "de")}}}));
  putBytes("save/lvl.PAK", buildPack("lvl", {item("t", ""), item("e", "")}, {{"de", {item("s", "de")}}}));
  const std::string saved = root + "save/lvl.PAK";
  testing::internal::CaptureStderr();
  eFS::checkGroup("lvl", "de");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The line before the fatal message, its text escaped as fatalText does.
  const std::string aside = fatalText(saved + " stopped the game; it is kept as " + saved +
                                      ".damaged, and the next start reads the game's own pack.\n")
                                .substr(fatalText("").size());
  EXPECT_EXIT(
      {
        dup2(2, 1);
        eFS::beginGroup("lvl", "de");
        load("t");
      },
      ::testing::ExitedWithCode(1), "^" + aside + "\n" + fatalText("file 't' was null - not reading"));
  EXPECT_FALSE(std::filesystem::exists(saved));
  ASSERT_TRUE(std::filesystem::exists(saved + ".damaged"));
  eFS::beginGroup("lvl", "de");
  EXPECT_EQ(load("t"), "media");
  EXPECT_FATAL(load("e"), "file 'e' was null - not reading");
  eFS::endGroup();
  EXPECT_EQ(std::filesystem::directory_iterator(root + "save")->path().filename(), "lvl.PAK.damaged");
}

// A damaged copy that cannot be set aside (as in a read-only save folder;
// here every name it could take is taken) stays where it is, and the load
// reads the game's own pack with one line saying so, at every load.
TEST_F(PackStreamTest, ADamagedCopyThatCannotBeKeptAsideStaysAndTheGamesOwnIsRead) {
  writePack(buildPack("lvl", {item("t", "media")}, {{"de", {item("s", "de")}}}));
  const std::vector<uint8_t> copy = buildPack("lvl", {item("t", "saved")}, {{"en", {item("s", "en")}}});
  putBytes("save/lvl.PAK", copy);
  const std::string saved = root + "save/lvl.PAK";
  put("save/lvl.PAK.damaged", "earlier");
  for (int n = 2; n < 1000; ++n) put("save/lvl.PAK.damaged-" + std::to_string(n), "");
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    testing::internal::CaptureStderr();
    eFS::checkGroup("lvl", "de");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              saved + " is damaged (it has no section for the language 'de') and cannot be kept aside (File exists); "
                      "the game's own pack is read.\n");
    eFS::beginGroup("lvl", "de");
    EXPECT_EQ(load("t"), "media");
    EXPECT_EQ(load("s"), "de");
    eFS::endGroup();
  }
  EXPECT_EQ(slurp("save/lvl.PAK"), std::string(copy.begin(), copy.end()));
  EXPECT_EQ(slurp("save/lvl.PAK.damaged"), "earlier");
  // Passed over for the load its check refused only: a good copy is read again.
  putBytes("save/lvl.PAK", buildPack("lvl", {item("t", "saved")}, {{"de", {item("s", "de")}}}));
  eFS::checkGroup("lvl", "de");
  eFS::beginGroup("lvl", "de");
  EXPECT_EQ(load("t"), "saved");
  eFS::endGroup();
}

// An item larger than the 1 MiB the check sums at a time: a whole copy is
// kept and read, and one with a byte changed past its first MiB goes aside.
TEST_F(PackStreamTest, AnItemLargerThanOneMiBIsCheckedWhole) {
  std::string big(size_t(1 << 20) + 300, 0);
  for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 23);
  writePack(buildPack("lvl", {filled("big", 10, 'm')}, {{"de", {item("s", "de")}}}));
  const std::vector<uint8_t> whole = buildPack("lvl", {item("big", big)}, {{"de", {item("s", "de")}}});
  std::vector<uint8_t> changed = whole;
  changed[128 + 128 + (1 << 20) + 10] ^= 1;
  const std::string saved = root + "save/lvl.PAK";
  const struct {
    const char* what;
    const std::vector<uint8_t>& bytes;
    std::string said, read;
  } rows[] = {{"whole", whole, "", big},
              {"a byte changed past the first MiB", changed,
               saved + " is damaged (its item at byte 128 does not hold its check sum); it is kept as " + saved +
                   ".damaged, and the game's own pack is read.\n",
               std::string(10, 'm')}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(root + "save");
    putBytes("save/lvl.PAK", row.bytes);
    testing::internal::CaptureStderr();
    eFS::checkGroup("lvl", "de");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), row.said);
    EXPECT_EQ(std::filesystem::exists(saved), row.said.empty());
    eFS::beginGroup("lvl", "de");
    EXPECT_EQ(load("big"), row.read);
    eFS::endGroup();
  }
}

// The game's own pack without the player's language ends the load with one
// message naming the pack and the language, not a missing item later.
TEST_F(PackStreamTest, AGamePackWithoutTheLanguageEndsTheLoadNamingIt) {
  writePack(buildPack("lvl", {item("t", "media")}, {{"en", {item("s", "en")}}, {"pl", {item("s", "pl")}}}));
  EXPECT_FATAL(eFS::checkGroup("lvl", "de"), "lvl.PAK has no section for the language 'de' (its sections: en pl).");
  // A pack of no sections has nothing of any language to miss.
  writePack(buildPack("lvl", {item("t", "media")}, {}));
  testing::internal::CaptureStderr();
  eFS::checkGroup("lvl", "de");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PackStreamTest, FilesOutOfOrder) {
  writePack(buildPack("lvl", {item("one", "1"), item("two", "2"), item("three", "3")}, {}));
  testing::internal::CaptureStdout();
  eFS::beginGroup("lvl", "");
  EXPECT_EQ(load("three"), "3");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "Lang not found: using 1st one..."
            "order of files has changed. please rebuild...\nexpected file:\n   <three>\n - vs -  \n  "
            "stream file:\n   <one>."
            "order of files has changed. please rebuild...\nexpected file:\n   <three>\n - vs -  \n  "
            "stream file:\n   <two>.");
  eFS::endGroup();
  EXPECT_FATAL(
      {
        eFS::beginGroup("lvl", "");
        load("three");
        load("one");
      },
      "one: file not found.");
}

TEST_F(PackStreamTest, MisuseIsFatal) {
  writePack(buildPack("lvl", {item("a", "x"), item("b", "y"), item("empty", ""), item("c", "z")}, {}));
  EXPECT_FATAL(
      {
        eFS::beginGroup("lvl", "");
        eFS::openGroupFile("a");
        eFS::openGroupFile("b");
      },
      "2 files at some time: a and b");
  EXPECT_FATAL(
      {
        eFS::beginGroup("lvl", "");
        load("a");
        load("b");
        load("empty");
      },
      "file 'empty' was null - not reading");
  EXPECT_FATAL(
      {
        eFS::beginGroup("lvl", "");
        eFS::beginGroup("lvl", "");
      },
      "eFS::beginGroup(): lvl: stream already opened.");
  EXPECT_FATAL(eFS::endGroup(), "eFS::endGroup(): no stream to close.");
}

TEST_F(PackStreamTest, SizeCheck) {
  std::vector<uint8_t> image = buildPack("lvl", {filled("a", 128, 'a')}, {});
  ASSERT_EQ(image.size(), 384u);
  writePack(image);
  eFS::beginGroup("lvl", "");
  eFS::endGroup();
  image.resize(383);
  writePack(image);
  EXPECT_FATAL(eFS::beginGroup("lvl", ""), "eFS::beginGroup(): lvl.PAK: stream broken (has 383 bytes).");
}

TEST_F(PackStreamTest, BrokenHeadersAreFatal) {
  const std::vector<uint8_t> good = buildPack("lvl", {item("a", "x")}, {{"us", {item("b", "y")}}});
  auto broken = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> image = good;
    image[at] = value;
    writePack(image);
  };
  broken(0, 'X');
  EXPECT_FATAL(eFS::beginGroup("lvl", "us"), "lvl: stream magic (0x58495258) invalid.");
  broken(12, 9);
  EXPECT_FATAL(eFS::beginGroup("lvl", "us"), "lvl: too many langs (9).");
  broken(16, 'L');
  EXPECT_FATAL(eFS::beginGroup("lvl", "us"), "lvl: stream name is invalid.");
  broken(69, 0x10);  // the us section claims 4096 more bytes than the file holds
  EXPECT_FATAL(eFS::beginGroup("lvl", "us"), "eFS::beginGroup(): lvl.PAK: stream broken (sizes do not fit the file).");
  broken(128 + 7, 0x7F);  // item a claims more bytes than the stream holds
  EXPECT_FATAL(
      {
        eFS::beginGroup("lvl", "us");
        load("a");
      },
      "lvl.PAK: broken item <a> (size 2130706433).");
  broken(128, 'X');
  EXPECT_FATAL(
      {
        eFS::beginGroup("lvl", "us");
        load("a");
      },
      "a: invalid magic.");
  broken(16, 'L');
  EXPECT_EXIT(
      {
        eFS::disableStreamNameCheck();
        eFS::beginGroup("lvl", "us");
        eFS::endGroup();
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(PackStreamTest, FullWidthNamesNeedNoTerminator) {
  const std::string streamName(48, 's');
  const std::string itemName(112, 'i');
  writePack(buildPack(streamName, {item(itemName, "data"), item("next", "n")}, {}), streamName);
  testing::internal::CaptureStdout();
  eFS::beginGroup(streamName.c_str(), "");
  EXPECT_EQ(load(itemName.c_str()), "data");
  EXPECT_EQ(load("next"), "n");
  eFS::endGroup();
  testing::internal::GetCapturedStdout();
}

TEST_F(PackStreamTest, ReadsStayInsideTheItem) {
  std::string big(300000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  writePack(buildPack("lvl", {item("big", big), item("small", "abc"), item("after", "z")}, {}));
  testing::internal::CaptureStdout();
  eFS::beginGroup("lvl", "");

  // Borrowed pieces never reach past the current buffer or the item.
  int h = eFS::openGroupFile("big");
  std::string got;
  while (got.size() < big.size()) {
    const uint8_t* data = nullptr;
    int32_t length = 1 << 20;
    eFS::grabGroupData(h, &data, &length);
    ASSERT_GT(length, 0);
    ASSERT_LE(length, 262144);
    got.append(reinterpret_cast<const char*>(data), size_t(length));
  }
  EXPECT_TRUE(got == big);
  const uint8_t* data = nullptr;
  int32_t length = 10;
  eFS::grabGroupData(h, &data, &length);
  EXPECT_EQ(length, 0);
  eFS::closeFile(h);

  h = eFS::openGroupFile("small");
  EXPECT_EQ(eFS::getFileSize(h), 3);
  char buf[64] = {};
  EXPECT_EQ(eFS::read(h, buf, sizeof buf), 3);  // not into the next item
  eFS::closeFile(h);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(load("after"), "z");
  eFS::endGroup();
  testing::internal::GetCapturedStdout();
}

TEST_F(PackStreamTest, PacksBuiltFromFolders) {
  put("src/common/Levels/L01/Misc.INI", "misc");
  put("src/common/a.txt", "a");
  put("src/us/Speech/x.wav", "speech");
  const std::vector<PackItem> common =
      itemsFromNames(root + "src/common", {"levels\\l01\\misc.ini", "a.txt"});
  writePack(buildPack("lvl", common, {{"us", itemsFromFolder(root + "src/us")}}));
  eFS::beginGroup("lvl", "us");
  EXPECT_EQ(load("levels\\l01\\misc.ini"), "misc");
  EXPECT_EQ(load("a.txt"), "a");
  EXPECT_EQ(load("Speech/x.wav"), "speech");
  eFS::endGroup();
  EXPECT_THROW(itemsFromNames(root + "src/common", {"../common/a.txt"}), std::invalid_argument);
  EXPECT_THROW(itemsFromNames(root + "src/common", {"none"}), std::invalid_argument);
}

// The language sections' limit: a pack of eight is read whole, one whose
// header counts nine goes aside from the save folder and ends the game's own
// pack's load.
TEST_F(PackStreamTest, EightLanguageSectionsAreTheMostAPackMayHold) {
  std::vector<PackSection> sections;
  for (const char* tag : {"en", "pl", "fr", "it", "es", "cz", "ru", "de"}) sections.push_back({tag, {item("s", tag)}});
  const std::vector<uint8_t> eight = buildPack("lvl", {item("t", "saved")}, sections);
  std::vector<uint8_t> nine = eight;
  nine[12] = 9;  // the section count
  writePack(buildPack("lvl", {item("t", "media")}, {{"de", {item("s", "media de")}}}));
  const struct {
    const std::vector<uint8_t>* saved;
    const char* why;  // "" when the saved pack is read
  } cases[] = {{&eight, ""}, {&nine, "it has 9 language sections"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all(root + "save");
    putBytes("save/lvl.PAK", *c.saved);
    testing::internal::CaptureStderr();
    eFS::checkGroup("lvl", "de");
    const std::string saved = root + "save/lvl.PAK";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              c.why[0] ? saved + " is damaged (" + c.why + "); it is kept as " + saved +
                             ".damaged, and the game's own pack is read.\n"
                       : "");
    eFS::beginGroup("lvl", "de");
    EXPECT_EQ(load("t"), c.why[0] ? "media" : "saved");
    EXPECT_EQ(load("s"), c.why[0] ? "media de" : "de");
    eFS::endGroup();
  }
  writePack(eight);
  eFS::beginGroup("lvl", "de");
  EXPECT_EQ(load("t"), "saved");
  EXPECT_EQ(load("s"), "de") << "the eighth section is found";
  eFS::endGroup();
  writePack(nine);
  EXPECT_FATAL(eFS::beginGroup("lvl", "de"), "lvl: too many langs (9).");
}

}  // namespace
