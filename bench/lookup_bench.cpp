// lookup_bench: the level list's lines (a level line and an items line per
// level, then a look-up of every level's alternative name) and the language
// table's look-ups (one convert of each tag of a table read from memory), at
// a quarter, a half and the whole of the count, beside a plain hash map
// doing the same look-ups (a floor: no parsing, no texts). The time per item
// at each count and the growth from one count to its double are printed: 2
// is linear. The answers compared:
// every level's totals and index, every tag's text.
// Arguments: levels (default 40000) and tags (default 100000).
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_report.h"
#include "bench_timing.h"
#include "core/Lang.h"
#include "zib2/game/LevelList.h"

namespace {

struct Measure {
  int count;
  double engine, floor;
  bool agreed;
};

Measure levelLines(int n) {
  std::vector<std::string> levelLines, itemLines;
  for (int i = 0; i < n; ++i) {
    levelLines.push_back("+level:\"lvl" + std::to_string(i) + ";x;Alt" + std::to_string(i) + "\"");
    itemLines.push_back("+items:\"lvl" + std::to_string(i) + ":" + std::to_string(i % 97) + ",1,2\"");
  }
  bool agreed = true;
  const double engine = bestOf(3, [&] {
    eLevelList list;
    for (const std::string& line : levelLines) list.parseOption(eString(line.c_str()));
    for (const std::string& line : itemLines) list.parseOption(eString(line.c_str()));
    for (int i = 0; i < n && agreed; ++i)
      agreed = list.findLevel(eString(("ALT" + std::to_string(i)).c_str())) == i &&
               list.level(i)->_totals[0] == i % 97;
  });
  const double floor = bestOf(3, [&] {
    std::unordered_map<std::string, int> byName;
    std::vector<int> totals(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) byName.emplace("alt" + std::to_string(i), i);
    for (int i = 0; i < n; ++i) totals[size_t(byName.at("alt" + std::to_string(i)))] = i % 97;
    for (int i = 0; i < n && agreed; ++i)
      agreed = byName.at("alt" + std::to_string(i)) == i && totals[size_t(i)] == i % 97;
  });
  return {n, engine, floor, agreed};
}

// A language file of n tags, "t0".."tN", each with its number as its text.
std::string languageFile(int n) {
  std::u16string text = u"[lang/settings]\r\ncount = 1\r\nlang1 = en\r\n";
  for (int i = 0; i < n; ++i) {
    const std::string number = std::to_string(i);
    const std::u16string wide(number.begin(), number.end());
    text += u"[t" + wide + u"]\r\nen = \"" + wide + u"\"\r\n";
  }
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

Measure languageLookups(int n) {
  const std::string file = languageFile(n);
  eLang lang;
  lang.loadMemory("lang.ini", file.data(), int32_t(file.size()));
  std::vector<eString> tags;
  for (int i = 0; i < n; ++i) tags.push_back(eString(("t" + std::to_string(i)).c_str()));
  bool agreed = true;
  const double engine = bestOf(3, [&] {
    for (int i = 0; i < n && agreed; ++i)
      agreed = lang.convert(tags[size_t(i)]).toString().equalsText(std::to_string(i).c_str());
  });
  std::unordered_map<std::string, std::string> texts;
  for (int i = 0; i < n; ++i) texts.emplace("t" + std::to_string(i), std::to_string(i));
  const double floor = bestOf(3, [&] {
    for (int i = 0; i < n && agreed; ++i) agreed = texts.at(tags[size_t(i)].c_str()) == std::to_string(i);
  });
  return {n, engine, floor, agreed};
}

// Each count's time per item (a level: its two lines and its look-up; a
// tag: its look-up), then the growth from each count to its double.
void printScaling(const char* what, const char* item, const std::vector<Measure>& m) {
  for (const Measure& x : m)
    std::printf("%s at %d: %.3f us per %s (floor %.3f us)\n", what, x.count, 1e6 * x.engine / x.count, item,
                1e6 * x.floor / x.count);
  for (size_t i = 1; i < m.size(); ++i)
    std::printf("growth of %s from %d to %d: %.2fx (2 is linear)\n", what, m[i - 1].count, m[i].count,
                m[i].engine / m[i - 1].engine);
}

}  // namespace

int main(int argc, char** argv) {
  const int levels = sizeArgument(argc, argv, 1, 40000, "[levels] [tags]");
  const int tags = sizeArgument(argc, argv, 2, 100000, "[levels] [tags]");
  std::vector<Measure> lines, lookups;
  for (int share : {4, 2, 1}) lines.push_back(levelLines(levels / share));
  for (int share : {4, 2, 1}) lookups.push_back(languageLookups(tags / share));

  BenchReport report(BenchReport::kFloor, "a plain hash map of the same names");
  char name[64];
  for (const Measure& m : lines) {
    std::snprintf(name, sizeof name, "%d level and items lines", m.count);
    report.time(name, "s", m.engine, m.floor, m.agreed);
  }
  for (const Measure& m : lookups) {
    std::snprintf(name, sizeof name, "%d language look-ups", m.count);
    report.time(name, "s", m.engine, m.floor, m.agreed);
  }
  printScaling("the level lines", "level", lines);
  printScaling("the language look-ups", "tag", lookups);
  return report.exitCode();
}
