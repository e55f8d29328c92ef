// steamseeds DIR: the seed corpora of the offline game service's fuzz targets,
// made with its own writers: DIR/savegame (save files stored through the save
// layer, and the sizes it refuses) and DIR/achievements (achievement files
// written by its stores, one a player edited, and one that includes a file
// that is not there).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "app/SaveGame.h"
#include "app/SteamAccess.h"
#include "app/SteamOffline.h"
#include "core/io/Directories.h"

namespace fs = std::filesystem;

namespace {

fs::path g_out;
fs::path g_work;

void fail(const std::string& what) {
  std::fprintf(stderr, "steamseeds: %s\n", what.c_str());
  std::exit(1);
}

void copySeed(const fs::path& from, const char* kind, const char* name) {
  std::error_code error;
  fs::copy_file(from, g_out / kind / name, fs::copy_options::overwrite_existing, error);
  if (error) fail("cannot write " + (g_out / kind / name).string());
}

void writeSeed(const char* kind, const char* name, const std::string& bytes) {
  std::FILE* f = std::fopen((g_out / kind / name).c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) fail(std::string("cannot write ") + name);
  std::fclose(f);
}

// A save of the given size stored through the save layer, kept as a seed.
void saveSeed(const char* name, int32_t size) {
  std::string record(size_t(size), '\0');
  for (int32_t i = 0; i < size; ++i) record[size_t(i)] = char(i * 31 + 7);
  if (!steamWriteSaveGame(record.data(), size)) fail("the save layer refused a record");
  copySeed(g_work / "remote" / kSaveGameName, "savegame", name);
}

// The achievements file after a store with the listed slots earned.
void achievementsSeed(const char* name, std::initializer_list<int32_t> earned) {
  fs::remove(g_work / kAchievementsFileName);
  eSteamOffline steam;
  steam.RequestCurrentStats();
  for (int32_t slot : earned) steam.SetAchievement(achievementApiName(slot).c_str());
  if (!steam.StoreStats()) fail("the store failed");
  copySeed(g_work / kAchievementsFileName, "achievements", name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: steamseeds DIR\n");
    return 2;
  }
  g_out = argv[1];
  for (const char* kind : {"savegame", "achievements"}) fs::create_directories(g_out / kind);
  std::string pattern = (fs::temp_directory_path() / "steamseeds-XXXXXX").string();
  if (!mkdtemp(pattern.data())) fail("no scratch folder");
  g_work = pattern;
  const std::string folder = pattern + "/";
  setSearchDirectories(eWString(folder.c_str()), eWString((folder + "media/").c_str()));

  eSteamOffline steam;
  setSteamService(&steam);
  if (!steamInit()) fail("the offline service did not start");
  saveSeed("one-byte", 1);
  saveSeed("small", 200);
  saveSeed("largest", kMaxSaveGameSize);
  // What the save layer refuses to write, but may find stored.
  writeSeed("savegame", "empty", "");
  writeSeed("savegame", "too-large", std::string(size_t(kMaxSaveGameSize) + 1, 'z'));
  setSteamService(nullptr);

  achievementsSeed("nothing-earned", {});
  achievementsSeed("some-earned", {0, 3, 9});
  writeSeed("achievements", "edited",
            "// edited by hand\n[ZIB2_ACHIEVEMENT_1_1]\nname = \"Quoted \\\"name\\\" \\\\ back\" ; note\n"
            "desc = word\nachieved = -1\n[ZIB2_ACHIEVEMENT_1_5]\nachieved = 1\n[other.section]\nx = 2.5\n");
  writeSeed("achievements", "bad-number", "[ZIB2_ACHIEVEMENT_1_2]\nachieved = yes\n");
  writeSeed("achievements", "include-missing", "#include \"missing.ini\"\n");
  fs::remove_all(g_work);
  return 0;
}
