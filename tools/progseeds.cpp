// progseeds DIR: the seed corpora of the save record's fuzz target in
// DIR/saverecord (records the game wrote for tables of 0, 1, 3, 20 and 29
// levels with progress, and records damaged or edited past their checks:
// last levels that are menu commands, play times and floats no play gives)
// and of the
// level list's in DIR/levellist (level-list files and their edge cases).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zib2/game/LevelList.h"
#include "zib2/game/SaveRecord.h"

namespace fs = std::filesystem;

namespace {

void writeSeed(const fs::path& dir, const std::string& name, const std::string& bytes) {
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) {
    std::fprintf(stderr, "progseeds: cannot write %s\n", (dir / name).string().c_str());
    std::exit(1);
  }
}

// The record of a table of n levels with some of everything done.
std::string record(int32_t n) {
  eLevelList list;
  for (int32_t i = 0; i < n; ++i) list.parseOption(eString::format("+level:\"l%d\"", i + 1));
  list.reset();
  for (int32_t i = 0; i < n; ++i) {
    eLevelDesc& l = *list.level(i);
    l._accessible = i % 2 == 0;
    l._actorCount = i * 17 % 513;
    l._actorBits[i % 16] = 0x00010001u << (i % 16);
    for (int32_t k = 0; k < 3; ++k) l._collected[k] = i + k;
  }
  for (int32_t s = 0; s < 32; ++s) list.setPersistentFloat(s, float(s) / 2);
  for (int32_t k = 0; k < 3; ++k) list.setCounter(k, 10 * k + n);
  list.addPlayTime(61.25f * float(n));
  theSaveGame.beginSave();
  if (!list.serialize(theSaveGame)) {
    std::fprintf(stderr, "progseeds: a table of %d levels did not save\n", n);
    std::exit(1);
  }
  theSaveGame.finishSave();
  return {reinterpret_cast<const char*>(theSaveGame.data()), size_t(theSaveGame.size())};
}

// The record with its checksum made right again, so that only the body is wrong.
std::string resummed(std::string r) {
  std::memcpy(theSaveGame.data(), r.data(), r.size());
  const uint32_t sum = theSaveGame.checksum(int32_t(r.size()));
  for (int32_t i = 0; i < 4; ++i) r[size_t(12 + i)] = char(sum >> (8 * i));
  return r;
}

// The record with one word of its body replaced, checksum made right.
std::string edited(std::string r, size_t at, uint32_t word) {
  for (size_t i = 0; i < 4; ++i) r[at + i] = char(word >> (8 * i));
  return resummed(r);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: progseeds DIR\n");
    return 2;
  }
  const fs::path records = fs::path(argv[1]) / "saverecord";
  const fs::path lists = fs::path(argv[1]) / "levellist";
  fs::create_directories(records);
  fs::create_directories(lists);
  for (int32_t n : {0, 1, 3, 20, 29}) writeSeed(records, "levels-" + std::to_string(n), record(n));
  const std::string three = record(3);
  std::string kinds = three;
  kinds[28] = 4;
  writeSeed(records, "four-kinds", resummed(kinds));
  std::string actors = three;
  actors[172 + 1] = 1;
  actors[172 + 2] = 2;
  writeSeed(records, "actor-count-513", resummed(actors));
  std::string forged = three.substr(0, 172 + 84);
  forged[8] = char(forged.size());
  forged[9] = char(forged.size() >> 8);
  forged[16] = 31;
  writeSeed(records, "forged-31-levels", resummed(forged));
  std::string flipped = three;
  flipped[200] ^= 1;
  writeSeed(records, "bad-checksum", flipped);
  writeSeed(records, "header-only", three.substr(0, 16));
  writeSeed(records, "empty", "");
  // Last levels that would be the menu's quit, new game and load commands,
  // and play times and a float no play gives (bit patterns of NaN, infinity, 3e38).
  const std::string two = record(2);
  for (uint32_t last : {770u, 774u, 783u, uint32_t(-7), 5u})
    writeSeed(records, "last-level-" + std::to_string(int32_t(last)), edited(two, 20, last));
  writeSeed(records, "play-time-nan", edited(two, 24, 0x7fc00000u));
  writeSeed(records, "play-time-inf", edited(two, 24, 0x7f800000u));
  writeSeed(records, "play-time-3e38", edited(two, 24, 0x7f61b1e6u));
  writeSeed(records, "float-nan", edited(two, 32 + 4 * 9, 0x7fc00000u));

  writeSeed(lists, "levels",
            "; levels\n#define HUB \"22_hub\"\n+level:\"21_ladownia\"\n+level : HUB\n"
            "+level:\"23_x; y ;alt;other\"\n-esg\n-ci\n-$=100\n-c=5\n-s=7\n");
  writeSeed(lists, "items",
            "+level:\"a\"\n+level:\"b;c\"\n+items:\"a:1,2,3\"\n+items:\"b:5,,7\"\n+items:\"total:6,2,10\"\n"
            "+items:\"A:1\"\n+items:\"b:1,2,3,4\"\n");
  writeSeed(lists, "bad-number", "+level:\"a\"\n+items:\"a:1x\"\n");
  writeSeed(lists, "no-colon", "+items:\"a 1,2\"\n");
  writeSeed(lists, "short-entries", "+level:\"\"\n+items:\"\"\n-dsg\n-ssg\n");
  return 0;
}
