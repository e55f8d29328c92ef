/*
 * Tests loadMemoryCardTexts. It prints the fixed save and free-space sizes, fills eMemoryCardTexts
 * with eight texts looked up by tag in the chosen language, and exits with an error when a tag is
 * missing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/Lang.h"
#include "tests/support/death_output.h"
#include "zib2/game/MemoryCardTexts.h"

namespace {

// Loads a UTF-16LE language file of "en" and "pl" with one text per tag, the
// tag skip left out.
void loadCardLanguage(eLang& lang, const char* skip) {
  // The eight tags, each given the text "<tag> en" or "<tag> pl".
  static const char* const tags[] = {"empty_slot", "pc_load_failed", "pc_save_failed", "card_checking",
                                     "formatting", "boot_no_room",   "save_succes",    "auto_save_slot"};
  std::string text = "[lang/settings]\r\ncount = 2\r\nlang1 = en\r\nlang2 = pl\r\n";
  for (const char* tag : tags) {
    if (skip && std::string(tag) == skip) continue;
    text += std::string("[") + tag + "]\r\nen = \"" + tag + " en\"\r\npl = \"" + tag + " pl\"\r\n";
  }
  std::string bytes;
  // A zero byte after each char makes UTF-16LE only for ASCII, which all this text is.
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  lang.loadMemory("lang.ini", bytes.data(), static_cast<int32_t>(bytes.size()));
}

// Keeps the low byte of each wide character, which is enough for the ASCII texts here.
std::string narrow(const eWString& s) { return std::string(s.c_str(), s.c_str() + s.length()); }

}  // namespace

TEST(MemoryCardTexts, PrintsTheFixedSizesAndTranslatesTheEightTexts) {
  eLang lang;
  loadCardLanguage(lang, nullptr);
  lang.setLanguage("pl");
  eMemoryCardTexts texts;
  testing::internal::CaptureStdout();
  loadMemoryCardTexts(lang, texts);
  // 4096 bytes are 4 kb, and 138240 bytes are 138240 / 1024 = 135 kb.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "MC_SAVE_SIZE  : 4096b 4kb\nMC_FREE_SPACE : 138240b 135kb\n");
  EXPECT_EQ(narrow(texts.emptySlot), "empty_slot pl");
  EXPECT_EQ(narrow(texts.loadFailed), "pc_load_failed pl");
  EXPECT_EQ(narrow(texts.saveFailed), "pc_save_failed pl");
  EXPECT_EQ(narrow(texts.checking), "card_checking pl");
  EXPECT_EQ(narrow(texts.formatting), "formatting pl");
  EXPECT_EQ(narrow(texts.noRoom), "boot_no_room pl");
  EXPECT_EQ(narrow(texts.saveSucceeded), "save_succes pl");
  EXPECT_EQ(narrow(texts.autoSlot), "auto_save_slot pl");

  eLang partial;
  loadCardLanguage(partial, "boot_no_room");
  // The missing boot_no_room tag ends the process with code 1, and the message names that tag.
  EXPECT_EXIT(
      {
        prepareToDie();
        loadMemoryCardTexts(partial, texts);
      },
      testing::ExitedWithCode(1), "eLang::convert\\(\\): tag <boot_no_room> not found\\.\n");
}
