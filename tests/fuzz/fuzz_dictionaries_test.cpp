// Every fuzz target's dictionary read as libFuzzer reads it: one refused line
// makes the fuzzer exit at its start, so the target never fuzzes. Each
// dictionary belongs to a target of fuzz/, and each target has seeds (the
// replays run them).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One entry as libFuzzer takes it: optional spaces and a name, then the bytes
// between double quotes closing the line, printable or spaces, with the
// escapes \\, \" and \xHH only. A word longer than libFuzzer's 64 bytes is
// dropped without a word, so it counts as refused here.
std::optional<std::string> dictionaryEntry(const std::string& line) {
  if (line.empty()) return std::nullopt;
  size_t left = 0, right = line.size() - 1;
  while (left < right && std::isspace(static_cast<unsigned char>(line[left]))) ++left;
  while (right > left && std::isspace(static_cast<unsigned char>(line[right]))) --right;
  if (right - left < 2 || line[right] != '"') return std::nullopt;
  --right;
  while (left < right && line[left] != '"') ++left;
  if (left >= right) return std::nullopt;
  ++left;
  std::string bytes;
  for (size_t at = left; at <= right; ++at) {
    const unsigned char c = static_cast<unsigned char>(line[at]);
    if (!std::isprint(c) && !std::isspace(c)) return std::nullopt;
    if (c != '\\') {
      bytes += char(c);
      continue;
    }
    if (at + 1 <= right && (line[at + 1] == '\\' || line[at + 1] == '"')) {
      bytes += line[++at];
    } else if (at + 3 <= right && line[at + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(line[at + 2])) &&
               std::isxdigit(static_cast<unsigned char>(line[at + 3]))) {
      bytes += char(std::stoi(line.substr(at + 2, 2), nullptr, 16));
      at += 3;
    } else {
      return std::nullopt;
    }
  }
  if (bytes.size() > 64) return std::nullopt;
  return bytes;
}

// The numbers of the lines libFuzzer refuses; blank lines and comments are
// skipped.
std::vector<int> refusedLines(const std::string& text) {
  std::vector<int> refused;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line, '\n');) {
    ++number;
    size_t at = 0;
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    if (at == line.size() || line[at] == '#') continue;
    if (!dictionaryEntry(line)) refused.push_back(number);
  }
  return refused;
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FuzzDictionaryTest, EntriesAsLibFuzzerReadsThem) {
  const struct {
    std::string line;
    std::optional<std::string> bytes;
  } cases[] = {
      {R"("ZIB2SG")", "ZIB2SG"},
      {R"(  name="a b"  )", "a b"},
      {R"("\x0A")", "\n"},
      {R"("\x0a\xFF")", std::string("\n\xFF", 2)},
      {R"("\\")", "\\"},
      {R"("\"")", "\""},
      {R"("\n")", std::nullopt},
      {R"("\t")", std::nullopt},
      {R"("\x0")", std::nullopt},
      {R"("\xG0")", std::nullopt},
      {R"("")", std::nullopt},
      {R"("a)", std::nullopt},
      {R"(a")", std::nullopt},
      {"\"a\tb\"", "a\tb"},
      {"\"\x01\"", std::nullopt},
      {"\"" + std::string(64, 'w') + "\"", std::string(64, 'w')},
      {"\"" + std::string(65, 'w') + "\"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(dictionaryEntry(c.line), c.bytes) << c.line;
  EXPECT_EQ(refusedLines("# words\n\n   \n\"a\"\n\"\\n\"\n  # more\n\"b\"\nb\n"), (std::vector<int>{5, 8}));
}

TEST(FuzzDictionaryTest, EveryDictionaryReadsWholeAndEveryTargetHasSeeds) {
  const std::filesystem::path fuzz = FUZZ_DIR;
  int dictionaries = 0, targets = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fuzz / "dict")) {
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(entry.path().extension(), ".dict");
    EXPECT_TRUE(std::filesystem::exists(fuzz / (name + "_fuzz.cpp"))) << "a dictionary of no target";
    const std::string text = readAll(entry.path());
    EXPECT_FALSE(text.empty()) << "libFuzzer refuses an empty dictionary";
    EXPECT_EQ(refusedLines(text), std::vector<int>{});
    ++dictionaries;
  }
  for (const auto& entry : std::filesystem::directory_iterator(fuzz)) {
    const std::string file = entry.path().filename().string();
    if (!file.ends_with("_fuzz.cpp")) continue;
    const std::string name = file.substr(0, file.size() - 9);
    const std::filesystem::path seeds = fuzz / "corpus" / name;
    EXPECT_TRUE(std::filesystem::is_directory(seeds) && !std::filesystem::is_empty(seeds)) << name << ": no seeds";
    ++targets;
  }
  EXPECT_GE(dictionaries, 21);
  EXPECT_GE(targets, 25);
}

}  // namespace
