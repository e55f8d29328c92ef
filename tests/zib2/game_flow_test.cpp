// The game's flow over its own table, played by the program under scripted
// input: the hub's level panel, the levels one after another, the
// statistics after a finish, a save to a slot from the pause menu, a second
// start that loads it from the main page, and the credits after the last
// level. Read back from the frame log, the screenshots and the save file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "anim/BezierSplineNode.h"
#include "anim/Spline.h"
#include "scene/Group.h"
#include "tests/zib2/demo_run_fixture.h"
#include "tests/zib2/stand_in_pack.h"
#include "tools/FlowMedia.h"

namespace {

// Scancodes of the keys played.
constexpr int kEscape = 1, kEnter = 28, kLevelKey = 50, kUp = 200, kDown = 208;

// The levels these runs walk through, as short stand-ins: each level's frame
// (its floor, start and two medals) with the finish 800 ahead, its own hero
// script with the nodes it names, packed into the player's save folder,
// which the game reads before its own media. The courses themselves, a
// minute or more each, are played by the course runs.
const char* const kStandIns[] = {"lake", "forest", "arena"};

class StandInRun : public GameFlowKeys {
 protected:
  // The stand-ins' packs in the save folder. Their order lists are recorded
  // from a load of their loose files, once a process: a recording run loads
  // each, in a save folder of its own, and must print no warning.
  void useStandIns() {
    static std::map<std::string, std::vector<uint8_t>> packs;
    if (packs.empty()) ASSERT_TRUE(recordStandIns(packs));
    for (const auto& [level, bytes] : packs)
      ASSERT_TRUE(demo::writeMediaFile(saveFolder(), (level + ".PAK").c_str(), bytes));
  }

 private:
  // The nodes the lake's hero script (Boatman) finds at its start: its
  // race's and swamp ride's splines and the group under the water.
  static void addBoatmanNodes(eGroup* lit) {
    for (const char* name : {"boatPathL", "boatPathR", "raceTrack", "boatDirL", "boatDirR", "swampTrack"}) {
      eRef<eSpline3D> line = new eSpline3D;
      const ePoint3 from(-3000, -200, -70), to(-2000, -200, -70), third = (to - from) / 3;
      line->addKnot(from, from - third, from + third, eString());
      line->addKnot(to, to - third, to + third, eString());
      line->computeLength();
      eBezierSplineNode* node = new eBezierSplineNode;
      node->setName(eString(name));
      node->_splines.append(line);
      lit->attachChild(node, -1);
    }
    new eGroup(eString("underwater"), lit);
  }
  bool recordStandIns(std::map<std::string, std::vector<uint8_t>>& packs) {
    const std::string folder = root + "record/Zib - Quenby 2/";
    const demo::FinishPlace finish = demo::finishAt(800, -70);
    std::string table, items;
    for (const char* level : kStandIns) {
      const bool lake = std::strcmp(level, "lake") == 0;
      if (!demo::writeFrame(folder, level, lake ? addBoatmanNodes : std::function<void(eGroup*)>(), &finish))
        return false;
      table += std::string("+level:\"") + level + "\"\n";
      items += std::string("+items:\"") + level + ":2\"\n";
    }
    if (!demo::writeMediaFile(folder, "levels.ini", demo::argumentFile(table)) ||
        !demo::writeMediaFile(folder, "items.ini", demo::argumentFile(items)))
      return false;
    setenv("XDG_DATA_HOME", (root + "record").c_str(), 1);
    setenv("ZIB2_RECORD_LEVEL_ORDER", "1", 1);
    const int code = run({"-dialog=accept", "-loadtest"}, "record");
    unsetenv("ZIB2_RECORD_LEVEL_ORDER");
    setenv("XDG_DATA_HOME", (root + "data").c_str(), 1);
    const std::string said = output("record") + output("record.err");
    EXPECT_EQ(code, 0) << said;
    EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
    if (code != 0) return false;
    // Each name from the stand-in's own files, else from the game's media.
    for (const char* level : kStandIns) {
      const std::vector<PackItem> loaded = standInItems(readTestFile(folder + level + ".order"), folder, ZIB2_MEDIA);
      if (loaded.empty()) return false;
      packs[level] = buildPack(level, {}, {PackSection{"en", loaded}});
    }
    return true;
  }
};

class GameFlowPlay : public StandInRun {
 protected:
  void SetUp() override {
    StandInRun::SetUp();
    useTheGamesTable();
    useStandIns();
  }
  // The frame log alone, for two runs to compare.
  std::string frameLog(const std::string& name) {
    std::string log;
    for (const auto& [frame, line] : frames(name)) log += line + "\n";
    return log;
  }
  // The progress in a save (the save file or a slot's entry), read with the
  // game's own table.
  bool readSave(const std::string& path, eLevelList& progress) {
    const std::string saved = readTestFile(path);
    if (saved.empty() || saved.size() > size_t(eSaveGame::kCapacity)) return false;
    eSaveGame record;
    std::memcpy(record.data(), saved.data(), saved.size());
    if (!record.beginLoad(int32_t(saved.size()))) return false;
    std::string table;
    for (const char* level : demo::kLevelNames) table += std::string("+level:\"") + level + "\"\n";
    if (!demo::writeMediaFile(root, "levels.ini", demo::argumentFile(table)) ||
        !demo::writeMediaFile(root, "items.ini", demo::argumentFile("; none\n")))
      return false;
    progress.loadIniFiles();
    const bool ok = progress.serialize(record);
    record.endLoad();
    return ok;
  }
  // The texels of a level's loading picture (512 x 256, drawn 800 x 400 from
  // y 78) that a loading screen's shot (800 x 600) shows otherwise where the
  // picture writes the level's place in the table, "N / 7" (its rows 120 to
  // 185): read at the pixel under each texel's centre, their reds more than
  // half the picture's range apart (its night blue's 16, its words' 250).
  static int loadingDifference(const eBitmap* screen, const eBitmap* picture) {
    int n = 0;
    for (int32_t ty = 120; ty < 186; ++ty)
      for (int32_t tx = 0; tx < 512; ++tx) {
        const int32_t x = int32_t((tx + 0.5f) * 800 / 512), y = int32_t(78.125f + (ty + 0.5f) * 400 / 256);
        n += std::abs(channel(pixel(screen, x, y), 0) - channel(picture->sample(tx, ty, false, false), 0)) > 117;
      }
    return n;
  }
  // Pixels of the picture in the box (800 x 600 window) near the colour.
  static int near(const eBitmap* picture, int x0, int y0, int x1, int y1, int r, int g, int b, int within) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = pixel(picture, x, y);
        n += std::abs(channel(p, 0) - r) <= within && std::abs(channel(p, 1) - g) <= within &&
             std::abs(channel(p, 2) - b) <= within;
      }
    return n;
  }
};

// The frames the hub's panel and the lake's statistics open in: the hero,
// walking from its start at 15 a frame, enters the board's zone at y 500
// and the finish's at y 800 a frame before. The stick is let go then, so
// that it moves no selection on the opened page.
constexpr int kPanelFrame = 29;
constexpr int kStatisticsFrame = 159;
// The second start: the forest loaded from slot 2 of the main page's load
// page, its statistics, the forest played again, its statistics, the arena,
// and its finish starting the credits. The load page's slot, question and
// answer take kLoadPage frames before the load.
constexpr int kLoadPage = 22;
constexpr int kForestFrame = 22 + kLoadPage;
constexpr int kForestStatisticsFrame = 129 + kLoadPage;
constexpr int kReplayFrame = 153 + kLoadPage;
constexpr int kReplayStatisticsFrame = 234 + kLoadPage;
constexpr int kArenaFrame = 252 + kLoadPage;
constexpr int kCreditsFrame = 309 + kLoadPage;
// The credits' first row, risen to the top, crosses the places of the
// arena's two boxes.
constexpr int kCreditsRowOverBoxes = kCreditsFrame + 335;

// A key held for a frame: the next level's hero must not see the level key
// still down.
std::string press(int frame, int key) {
  return std::to_string(frame) + " " + std::to_string(key) + "\n" + std::to_string(frame + 1) + "\n";
}
std::string stick(int frame, int forward) { return std::to_string(frame) + " pad 0 " + std::to_string(forward) + " 0\n"; }

// The first start: the hero walks into the hub's board, whose panel opens on
// the meadow; accept starts it; the level key goes on to the orchard, the
// snowfield and the lake, whose finish, after its two medals, shows the
// statistics; "next level" starts the forest, where the pause menu's save
// game opens the save page (slot 0, the game's own, is never offered) and
// slot 2 takes the save; the level key plays on into the arena, saved as the
// game's own save on the way; exit and yes quit.
const std::string kFirstStart =
    stick(5, 1000) + stick(kPanelFrame - 1, 0) + press(kPanelFrame + 9, kEnter) + press(70, kLevelKey) +
    press(85, kLevelKey) + press(100, kLevelKey) + stick(115, 1000) + stick(kStatisticsFrame - 1, 0) +
    press(kStatisticsFrame + 16, kEnter) + press(200, kEscape) + press(215, kEnter) + press(236, kDown) +
    press(242, kEnter) + press(280, kLevelKey) + press(300, kEscape) + press(310, kDown) + press(314, kDown) +
    press(318, kDown) + press(322, kDown) + press(326, kEnter) + press(336, kUp) + press(340, kEnter);

// The second start: the main page's load game opens the load page, slot 2
// (below the game's own in slot 0 and the empty slot 1) and the question's
// first answer, yes, load it; the save page's list, left with two escapes; the
// forest's finish, "play again" and the forest once more over its taken
// medals, its finish, "next level", the arena's finish.
const std::string kSecondStart =
    press(10, kEscape) + press(20, kEnter) + press(26, kDown) + press(32, kEnter) + press(38, kEnter) +
    press(40 + kLoadPage, kEscape) + press(50 + kLoadPage, kEnter) +
    press(65 + kLoadPage, kEscape) + press(75 + kLoadPage, kEscape) + stick(85 + kLoadPage, 1000) +
    stick(kForestStatisticsFrame - 1, 0) +
    press(kForestStatisticsFrame + 16, kDown) + press(kForestStatisticsFrame + 22, kEnter) + stick(190 + kLoadPage, 1000) +
    stick(kReplayStatisticsFrame - 1, 0) + press(kReplayStatisticsFrame + 16, kEnter) + stick(kArenaFrame + 13, 1000) +
    stick(kCreditsFrame + 1, 0);

TEST_F(GameFlowPlay, FromTheHubThroughTheLevelsAndASavedGameToTheCredits) {
  ASSERT_EQ(runWithKeys(kFirstStart,
                        {"-dialog=accept", "-frames=400", "-shot=" + root + "hub.tga@" + std::to_string(kPanelFrame + 7),
                         "-shot=" + root + "statistics.tga@" + std::to_string(kStatisticsFrame + 13),
                         "-shot=" + root + "load1.tga@load1", "-shot=" + root + "load2.tga@load2",
                         "-shot=" + root + "load3.tga@load3", "-shot=" + root + "load4.tga@load4",
                         "-shot=" + root + "load5.tga@load5", "-shot=" + root + "load6.tga@load6",
                         "-shot=" + root + "load7.tga@load7"},
                        "first"),
            0)
      << output("first");
  const std::string text = output("first");
  // Each pack, the stand-ins' too, holds what its load asks for in order.
  EXPECT_EQ(text.find("order of files has changed"), std::string::npos) << text;
  const std::map<int, std::string> lines = frames("first");
  ASSERT_FALSE(lines.empty()) << text;
  // The hub first, its panel on the meadow (hub level 0) once the hero is
  // in the board's zone.
  EXPECT_NE(lines.begin()->second.find(" level hub"), std::string::npos) << lines.begin()->second;
  EXPECT_EQ(firstFrame(lines, " hub 0"), kPanelFrame) << text;
  // The levels in the table's order, each loaded once.
  size_t at = 0;
  for (const char* level : {"hub", "meadow", "orchard", "snow", "lake", "forest"}) {
    at = text.find(std::string("loading ") + level + ".ar", at);
    ASSERT_NE(at, std::string::npos) << level << "\n" << text;
  }
  EXPECT_EQ(text.find("loading hub.ar", text.find("loading hub.ar") + 1), std::string::npos);
  // The lake's two medals, then its finish: the statistics over the level.
  EXPECT_EQ(firstFrame(lines, " statistics"), kStatisticsFrame) << text;
  EXPECT_NE(lines.at(kStatisticsFrame).find("medals 2 "), std::string::npos) << lines.at(kStatisticsFrame);
  EXPECT_NE(lines.at(kStatisticsFrame).find(" level lake statistics"), std::string::npos);
  EXPECT_NE(lines.at(kStatisticsFrame + 18).find(" level forest"), std::string::npos) << "next level";
  // The save page's slot 2 took the forest's save; the arena's start and
  // quitting saved the game's own in slot 0.
  EXPECT_NE(text.find("BGN: saveGame( 2 / ZIB2SG2_05_"), std::string::npos) << text;
  EXPECT_NE(text.find("loading arena.ar"), std::string::npos) << text;
  ASSERT_GE(text.size(), 9u);
  EXPECT_EQ(text.substr(text.size() - 9), "the End.\n") << text << output("first.err");
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(saveFolder()))
    if (entry.path().filename().string().starts_with("ZIB2SG")) entries.push_back(entry.path().filename());
  std::sort(entries.begin(), entries.end());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].starts_with("ZIB2SG0_06_")) << entries[0];
  EXPECT_TRUE(entries[1].starts_with("ZIB2SG2_05_")) << entries[1];
  // The game's own save, also the save file: the arena last.
  eLevelList progress;
  ASSERT_TRUE(readSave(saveFolder() + "remote/Zib2.SG", progress));
  EXPECT_EQ(progress.getLastVisitedLevel(), 6);
  EXPECT_EQ(progress.getCounter(0), 2);
  // Slot 2 kept what was saved into it: the forest last, the lake's medals
  // collected and the forest opened by the lake's finish, the arena still
  // closed.
  eLevelList slot;
  ASSERT_TRUE(readSave(saveFolder() + entries[1], slot));
  EXPECT_EQ(slot.getLastVisitedLevel(), 5);
  EXPECT_EQ(slot.getCounter(0), 2);
  EXPECT_EQ(slot.level(4)->_collected[0], 2);
  EXPECT_TRUE(slot.level(5)->_accessible);
  EXPECT_FALSE(slot.level(6)->_accessible);

  // The hub's panel: the meadow's picture in the middle slot of the column
  // (x 500 to 775, y 180 to 380), black above it.
  eRef<eBitmap> hub = shot("hub.tga");
  ASSERT_EQ(hub->_width, 800);
  EXPECT_GT(near(hub, 505, 190, 770, 370, 60, 115, 50, 12), 30000) << root << "hub.tga";
  EXPECT_EQ(near(hub, 505, 0, 770, 175, 60, 115, 50, 12), 0) << root << "hub.tga";
  // The picture carries no words: the panel writes the title in the
  // player's language beside it.
  EXPECT_EQ(near(hub, 505, 190, 770, 370, 250, 240, 210, 30), 0) << root << "hub.tga";
  // Nor does the small logo's yellow stand over the column's top picture.
  EXPECT_EQ(near(hub, 625, 25, 770, 97, 250, 220, 120, 25), 0) << root << "hub.tga";
  // The statistics: the medal icon at the panel's left (x 50 to 85, y 145 to 180).
  eRef<eBitmap> shown = shot("statistics.tga");
  ASSERT_EQ(shown->_width, 800);
  EXPECT_GT(near(shown, 50, 145, 85, 180, 240, 200, 60, 60), 200) << root << "statistics.tga";

  // The second and third loads' screens (the hub's was the first) show the
  // meadow's and the orchard's loading pictures: where the pictures write
  // their levels' places, the own level's shows in every texel, every other
  // level's differs in over a hundred (the orchard's "3" from the meadow's
  // "2" in 129).
  std::vector<eRef<eBitmap>> pictures;
  for (const char* level : demo::kLevelNames) {
    const std::string bytes = readTestFile(std::string(ZIB2_MEDIA) + "levels/" + level + "/loading.bmp");
    ASSERT_FALSE(bytes.empty()) << level;
    pictures.push_back(bmpDecode(level, reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())));
  }
  for (const size_t load : {2u, 3u}) {
    const std::string name = "load" + std::to_string(load) + ".tga";
    SCOPED_TRACE(root + name);
    eRef<eBitmap> loading = shot(name);
    ASSERT_EQ(loading->_width, 800);
    for (size_t level = 0; level < pictures.size(); ++level) {
      const int differing = loadingDifference(loading, pictures[level]);
      if (level == load - 1)
        EXPECT_EQ(differing, 0) << demo::kLevelNames[level];
      else
        EXPECT_GT(differing, 100) << demo::kLevelNames[level];
    }
  }
  // Every load's screen shows its own level's picture, which the files
  // alone cannot tell when two levels' pictures trade places: the marks of
  // the level's place in the table (the run loads the table's levels in
  // order, the hub first).
  for (size_t load = 1; load <= std::size(demo::kLevelNames); ++load) {
    const std::string name = "load" + std::to_string(load) + ".tga";
    EXPECT_EQ(loadingPlaceMarks(shot(name)), int32_t(load)) << root << name << ", " << demo::kLevelNames[load - 1];
  }

  // The second start loads the save from the hub's main page: the hero at
  // the forest's start with the saved medals. The save page lists both
  // saves. The forest's finish, "next level", and the arena's finish rolls
  // the credits.
  ASSERT_EQ(runWithKeys(kSecondStart,
                        {"-dialog=accept", "-frames=" + std::to_string(kCreditsRowOverBoxes + 5),
                         "-shot=" + root + "credits.tga@" + std::to_string(kCreditsFrame + 60),
                         "-shot=" + root + "boxes.tga@" + std::to_string(kCreditsRowOverBoxes)},
                        "second"),
            0)
      << output("second");
  const std::string second = output("second");
  EXPECT_EQ(second.find("order of files has changed"), std::string::npos) << second;
  const std::map<int, std::string> played = frames("second");
  EXPECT_EQ(firstFrame(played, " level forest"), kForestFrame) << second;
  EXPECT_LT(second.find("END: loadGame( 2 )"), second.find("loading forest.ar"));
  EXPECT_EQ(played.at(kForestFrame).find("frame " + std::to_string(kForestFrame) + " hero 0.00 160.00 -70.00 medals 2 "),
            0u)
      << played.at(kForestFrame);
  EXPECT_NE(second.find("updateSlot( 0 ): ZIB2SG0_06_"), std::string::npos) << second;
  EXPECT_NE(second.find("updateSlot( 2 ): ZIB2SG2_05_"), std::string::npos) << second;
  EXPECT_EQ(firstFrame(played, " statistics"), kForestStatisticsFrame) << second;
  // Played again, the forest's medals taken before are gone: the hero walks
  // over their places and the counter stays at the lake's and the forest's.
  EXPECT_EQ(played.at(kReplayFrame).find("frame " + std::to_string(kReplayFrame) + " hero 0.00 160.00 -70.00 medals 4 level forest "),
            0u)
      << played.at(kReplayFrame);
  EXPECT_NE(played.at(kReplayFrame - 1).find(" statistics"), std::string::npos) << played.at(kReplayFrame - 1);
  for (int frame = kReplayFrame; frame <= kReplayStatisticsFrame; ++frame)
    EXPECT_NE(played.at(frame).find(" medals 4 level forest"), std::string::npos) << played.at(frame);
  EXPECT_NE(played.at(kReplayStatisticsFrame).find(" statistics"), std::string::npos) << played.at(kReplayStatisticsFrame);
  EXPECT_EQ(played.at(kReplayStatisticsFrame - 1).find(" statistics"), std::string::npos);
  EXPECT_EQ(firstFrame(played, " level arena"), kArenaFrame) << second;
  EXPECT_EQ(firstFrame(played, " credits"), kCreditsFrame) << second;
  EXPECT_NE(played.rbegin()->second.find(" medals 6 "), std::string::npos) << played.rbegin()->second;
  EXPECT_NE(played.rbegin()->second.find(" credits level arena"), std::string::npos) << played.rbegin()->second;
  // The rows rise over the darkened arena in white.
  eRef<eBitmap> credits = shot("credits.tga");
  ASSERT_EQ(credits->_width, 800);
  int white = 0;
  for (int32_t y = 300; y < 600; ++y)
    for (int32_t x = 100; x < 700; ++x) white += brightness(pixel(credits, x, y)) > 720;
  EXPECT_GT(white, 300) << root << "credits.tga";
  // Risen to the top, the first row crosses the places of the arena's score
  // box and its record box, which went as the credits started: it is all
  // that is bright there, its letters whole across them.
  eRef<eBitmap> boxes = shot("boxes.tga");
  ASSERT_EQ(boxes->_width, 800);
  const struct {
    const char* name;
    int32_t left, top, right, bottom;  // in the window, the last inside
    int lit;                           // the row's bright pixels at least
  } arenaBoxes[] = {{"score box", 266, 8, 490, 98, 1500}, {"record box", 512, 28, 737, 90, 300}};
  for (const auto& box : arenaBoxes) {
    SCOPED_TRACE(box.name);
    int lit = 0, first = 600, last = -1;
    for (int32_t y = box.top; y <= box.bottom; ++y)
      for (int32_t x = box.left; x <= box.right; ++x)
        if (brightness(pixel(boxes.get(), x, y)) > 300) {
          ++lit;
          first = std::min(first, y);
          last = std::max(last, y);
        }
    EXPECT_GT(lit, box.lit) << root << "boxes.tga";
    EXPECT_GE(first, 48);
    EXPECT_LE(last, 71);
  }

  // The same keys again give the same frames: the first 80 (the hub, its
  // panel and the meadow's start) of another run are the first run's.
  ASSERT_EQ(runWithKeys(kFirstStart, {"-dialog=accept", "-frames=80"}, "again"), 0) << output("again");
  const std::map<int, std::string> again = frames("again");
  ASSERT_EQ(again.size(), 80u) << output("again");
  for (const auto& [frame, line] : again) EXPECT_EQ(line, lines.at(frame)) << frame;
}

// A game from its hub: the level key takes the hero on through the levels
// to the arena (its stand-in), whose finish rolls the credits. Under them the
// hero is put beyond the ground's east side and falls into the void: the
// level is not restarted, the credits roll to their end, and the hub loads,
// the game saved as the arena is left.
constexpr int kArenaByKey = 82;
constexpr int kArenaCreditsFrame = kArenaByKey + 45;
constexpr int kFallUnderCredits = kArenaCreditsFrame + 60;
// The first frame without them: they step from the frame they start in, their
// rows start 26 frames apart and the last takes 367 to cross.
constexpr int kCreditsEnd = kArenaCreditsFrame + 83 * 26 + 367 - 1;

TEST_F(GameFlowPlay, TheCreditsEndInTheHubThoughTheHeroFallsUnderThem) {
  std::string keys;
  for (int frame = 5; frame < kArenaByKey; frame += 15) keys += press(frame, kLevelKey);
  keys += stick(kArenaByKey + 1, 1000) + stick(kArenaCreditsFrame + 1, 0);
  ASSERT_EQ(runWithKeys(keys, {"-dialog=accept", "-frames=" + std::to_string(kCreditsEnd + 10),
                               "-edge=east@" + std::to_string(kFallUnderCredits)},
                        "credits"),
            0)
      << output("credits");
  const std::string text = output("credits");
  const std::map<int, std::string> lines = frames("credits");
  EXPECT_EQ(firstFrame(lines, " level arena"), kArenaByKey) << text;
  EXPECT_EQ(firstFrame(lines, " credits"), kArenaCreditsFrame) << text;
  // The hero falls from the ground's edge while the credits roll on.
  float z = 0;
  ASSERT_EQ(std::sscanf(lines.at(kFallUnderCredits + 60).c_str(), "frame %*d hero %*f %*f %f", &z), 1);
  EXPECT_LT(z, -500) << lines.at(kFallUnderCredits + 60);
  EXPECT_EQ(text.find(".restart.", text.find("loading arena.ar")), std::string::npos) << text;
  for (int frame = kArenaCreditsFrame; frame < kCreditsEnd; ++frame)
    ASSERT_NE(lines.at(frame).find(" credits level arena"), std::string::npos) << frame;
  // Their last row gone, the hub: loaded once more, after the arena's save.
  int hub = 0;
  for (const auto& [frame, line] : lines)
    if (frame > kArenaByKey && line.find(" level hub") != std::string::npos) {
      hub = frame;
      break;
    }
  EXPECT_EQ(hub, kCreditsEnd + 1) << text;
  const size_t save = text.find("BGN: saveGame( 0", text.find("loading arena.ar"));
  ASSERT_NE(save, std::string::npos) << text;
  EXPECT_LT(save, text.rfind("loading hub.ar")) << text;
  eLevelList progress;
  ASSERT_TRUE(readSave(saveFolder() + "remote/Zib2.SG", progress));
  EXPECT_EQ(progress.getLastVisitedLevel(), 6);
}

}  // namespace

namespace {

// The lake alone, then the forest (their stand-ins): the hero walks to the
// lake's finish with the forward key (W) held and keeps it held while the
// statistics open. A key held from play is no press on the opened page:
// the selection stays on "Next level" until the key is let go, and Enter
// then loads the forest.
constexpr int kForwardKey = 17;
constexpr int kHeldStatisticsFrame = 47;

class HeldKeysRun : public StandInRun {};

TEST_F(HeldKeysRun, AKeyHeldThroughTheFinishMovesNoSelectionOnTheStatistics) {
  useStandIns();
  ASSERT_TRUE(demo::writeMediaFile(saveFolder(), "levels.ini", demo::argumentFile("+level:\"lake\"\n+level:\"forest\"\n")));
  ASSERT_TRUE(demo::writeMediaFile(saveFolder(), "items.ini", demo::argumentFile("+items:\"lake:2\"\n")));
  const int open = kHeldStatisticsFrame, letGo = kHeldStatisticsFrame + 20;
  const std::string keys = "3 " + std::to_string(kForwardKey) + "\n" + std::to_string(letGo) + "\n" +
                           press(letGo + 4, kEnter);
  ASSERT_EQ(runWithKeys(keys, {"-dialog=accept", "-frames=" + std::to_string(letGo + 30)}, "held"), 0)
      << output("held");
  const std::map<int, std::string> lines = frames("held");
  ASSERT_EQ(firstFrame(lines, " statistics"), open) << output("held");
  for (int frame = open; frame < letGo + 4; ++frame)
    EXPECT_NE(lines.at(frame).find(" selected \"Next level\" items"), std::string::npos) << lines.at(frame);
  EXPECT_NE(output("held").find("loading forest.ar"), std::string::npos) << output("held");
  EXPECT_NE(lines.rbegin()->second.find(" level forest"), std::string::npos) << lines.rbegin()->second;
}

}  // namespace
