#include "tools/FlowMedia.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/SoundFont.h"
#include "collision/Zone.h"
#include "core/lang/Values.h"
#include "jix/Action.h"
#include "render/Bitmap.h"
#include "render/bmpio.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "tools/ArenaMedia.h"
#include "tools/DemoMedia.h"
#include "tools/ForestCourse.h"
#include "tools/ForestMedia.h"
#include "tools/GameMedia.h"
#include "tools/GameTexts.h"
#include "tools/LakeMedia.h"
#include "tools/LevelScripts.h"
#include "tools/LoadingMarks.h"
#include "tools/mkmidi/MidiWriter.h"
#include "tools/mksf2/SfWriter.h"

namespace demo {
namespace {

// The floor the hero's start stands on (see placeHeroStart) and the
// height of a pickup over it: the hero's middle.
constexpr float kFloor = -70;
constexpr float kPickupH = 40;

// The course of a frame along +Y from the start (y 160): two medals at
// y 400 and 460, the finish line at y 800 (unless its level lays a longer
// course) and its zone from there on.
constexpr float kFirstMedalY = 400;
constexpr float kMedalStep = 60;
constexpr float kFinishY = 800;
constexpr float kFloorEnd = 1300;

// A level after the courses: its name, its index in the table, its
// floor's colours, its song's root key and tempo, the hero script its
// settings name, the writer of its scene and own files (which calls
// writeFrame with its nodes), none for the bare frame, and its finish
// line's y.
struct Frame {
  const char* name;
  int32_t index;
  uint32_t floorA, floorB;
  int32_t root;
  uint32_t tempo;
  const char* heroScript;
  bool (*write)(const std::string& folder);
  float finishY = kFinishY;
};
const Frame kFrames[] = {
    {"lake", 4, rgb(200, 185, 140), rgb(175, 160, 120), 65, 540000, "Boatman", writeLakeMedia},
    {"forest", 5, rgb(70, 110, 50), rgb(50, 85, 40), 57, 560000, "ForestTovik", writeForestMedia, kForestFinishY},
    {"arena", 6, rgb(190, 120, 80), rgb(160, 95, 65), 60, 460000, "ArenaTovik", writeArenaMedia},
};
constexpr int32_t kLastIndex = 6;

// The hub's board: its zone from y 500 (the hero there 340 after its start), the board behind it.
constexpr float kBoardZoneY = 500;
constexpr float kBoardY = 700;

// The level panel's picture of each level after the hub, in table order:
// its colour alone, no words; the panel writes the title in the player's
// language beside it.
struct PanelPicture {
  uint8_t paper[3];
};
const PanelPicture kPanelPictures[] = {
    {{60, 115, 50}}, {{120, 110, 60}}, {{150, 165, 200}}, {{40, 110, 160}}, {{35, 70, 35}}, {{150, 80, 50}},
};

// The message with a number, as a script's float argument.
eAction numberAction(eNode* target, const char* message, float n, bool once) {
  return eAction(target, eString(message), new eFloat(n), 0, once);
}

// A zone over the width of the floor at that height from y0 to y1, its entry
// running actions.
eBoxZone* floorZone(eGroup* parent, const char* name, float y0, float y1, float floor = kFloor, float x = 0) {
  eBoxZone* zone = new eBoxZone(eBox3{ePoint3(x - 600, y0, floor), ePoint3(x + 600, y1, floor + 300)});
  zone->setName(eString(name));
  parent->attachChild(zone, -1);
  return zone;
}

// A level's scene: the stage's turning box beyond the floor, the floor and
// the start; fill adds the rest under the lit group.
template <typename Fill>
bool writeScene(const std::string& folder, const char* name, uint32_t a, uint32_t b, Fill fill) {
  eKeepCurrentScene keep;
  eRef<eScene> scene = buildScene(ePoint3(0, kFloorEnd + 900, kFloor), 4, false);
  scene->setName(eString(name));
  eGroup* lit = eKindCast<eGroup>(scene->findNodeByName(eString("sunlit")));
  if (!lit) return false;
  solidBlock("floor", lit, checkerMaterial("floor", a, b, 16), ePoint3(-600, -200, kFloor - 20),
             ePoint3(600, kFloorEnd, kFloor));
  fill(lit);
  placeHeroStart(scene.get());
  return writeArchive(folder, std::string("build/win32/") + name + ".ar", scene.get());
}

// A frame: two medals, then the finish, at the end of the floor's straight
// unless the level lays its own course to a finish elsewhere.
bool writeFrameScene(const std::string& folder, const Frame& f, const std::function<void(eGroup*)>& fill,
                     const FinishPlace* finish = nullptr) {
  return writeScene(folder, f.name, f.floorA, f.floorB, [&](eGroup* lit) {
    if (fill) fill(lit);
    for (int32_t i = 0; i < 2; ++i)
      placeObject(lit, ("medal" + std::to_string(i)).c_str(), "scripts/medal.def",
                  ePoint3(0, kFirstMedalY + kMedalStep * float(i), kFloor + kPickupH));
    addFinish(lit, f.index, finish ? *finish : finishAt(f.finishY, kFloor));
  });
}

// The hub: a board across the floor whose zone, entered, opens the level
// panel (back leaves it; walking in again opens it again).
bool writeHubScene(const std::string& folder) {
  return writeScene(folder, "hub", rgb(215, 195, 150), rgb(190, 170, 130), [](eGroup* lit) {
    placeObject(lit, "levelBoard", "scripts/levelBoard.def", ePoint3(0, kBoardY, kFloor));
    floorZone(lit, "board", kBoardZoneY, kBoardY)
        ->addEnterAction(numberAction(lit->findNodeByName(eString("levelBoard")), "showLevelPanel", 1, false));
  });
}

// The hub's board: its mesh, and its script (content/hub/).
bool writeFlowScripts(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> board = new eGroup(eString("levelBoard"), nullptr);
  flatBox("boardFace", board, 60 | 90 << 8 | 160 << 16, ePoint3(160, 8, 90));
  return writeArchive(folder, "build/win32/objects/levelBoard.ar", board.get()) && writeLevelScripts(folder, "hub");
}

// A frame's song: a bass note a bar under a lead of quarter notes climbing
// the chord of the root and falling back, four bars that loop.
std::string frameScore(int32_t root, uint32_t tempo) {
  static const int32_t kLead[8] = {0, 4, 7, 12, 7, 4, 2, 7};
  static const int32_t kBass[4] = {0, 5, 7, 0};
  std::string s = "division 480\ntempo " + std::to_string(tempo) +
                  "\nprogram 0 0\nprogram 1 2\nvolume 0 100\nvolume 1 85\nat 0\n";
  for (const int32_t step : kBass) s += "note 1 " + std::to_string(root - 24 + step) + " 100 1800\nrest 1920\n";
  s += "at 0\n";
  for (int32_t i = 0; i < 16; ++i) s += "note 0 " + std::to_string(root + kLead[i % 8]) + " 95 440\nrest 480\n";
  return s + "end 7680\n";
}

bool writeSong(const std::string& folder, const std::string& name, int32_t root, uint32_t tempo,
               const eSoundFont& bank) {
  midi::Song song;
  std::string error;
  if (!midi::parseScore(frameScore(root, tempo), song, &error)) {
    std::fprintf(stderr, "the %s song: %s\n", name.c_str(), error.c_str());
    return false;
  }
  const std::vector<uint8_t> bytes = midi::bytes(song);
  const midi::SongCheck check = midi::checkSong(bytes, bank);
  if (!check.ok()) {
    std::fprintf(stderr, "the %s song fails the player's limits: %s\n", name.c_str(), check.fatal.c_str());
    return false;
  }
  return writeMediaFile(folder, ("music/" + name + ".mid").c_str(), Bytes(bytes.begin(), bytes.end()));
}

bool writeMisc(const std::string& folder, const std::string& name, const std::string& extra,
               const char* heroScript = "Tovik") {
  const std::string misc = "heroScript = " + std::string(heroScript) +
                           "\nnearPlane = 16\nfarPlane = 6500\nsoundFont = levels\nmidi1 = " + name + "\n" + extra;
  return writeMediaFile(folder, ("levels/" + name + "/misc.ini").c_str(), textBytes(misc));
}

// The loading picture. The loading screen writes a later level's title over
// it in the player's language, so it carries no words. Level 1 gets no
// title from the screen: the hub's picture names it, the language of the
// file first and largest ("loading.bmp" English, "loading_pl.bmp" Polish),
// the other languages below it.
bool writeLoadingPicture(const std::string& folder, const std::string& name, const char* file = "loading.bmp",
                         int32_t language = 0) {
  static const uint8_t kNight[3] = {16, 24, 48}, kCream[3] = {250, 240, 210};
  std::vector<TitleLine> lines;
  if (name == "hub") {
    const char* const* titles = nullptr;
    for (const LevelTitle& level : levelTitles())
      if (name == level.level) titles = level.title;
    if (!titles) {
      std::fprintf(stderr, "the level %s has no title\n", name.c_str());
      return false;
    }
    lines.push_back({titles[language], 28, 2});
    for (int32_t l = 0; l < 6; ++l)
      if (l != language) lines.push_back({titles[l], 96 + 28 * int32_t(lines.size() - 1), 1});
  }
  const eRef<eBitmap> picture = titlePicture(512, 256, kNight, kCream, lines);
  if (!markLevelPlace(picture.get(), name)) return false;
  const std::string path = "levels/" + name + "/" + file;
  const std::vector<uint8_t> bytes = bmpEncode(path.c_str(), picture.get());
  return !bytes.empty() && writeMediaFile(folder, path.c_str(), Bytes(bytes.begin(), bytes.end()));
}

// The hub's pictures: one per level after it, the lock over a locked one
// and the panel's overlay.
bool writeHubPictures(const std::string& folder) {
  static const uint8_t kCream[3] = {250, 240, 210};
  int32_t j = 1;
  for (const PanelPicture& p : kPanelPictures) {
    const eRef<eBitmap> picture = titlePicture(256, 128, p.paper, kCream, {});
    char name[32];
    std::snprintf(name, sizeof name, "levels/level%d.bmp", j++);
    if (!writeMenuPicture(folder, name, picture.get())) return false;
  }
  static const uint8_t kShade[3] = {30, 30, 40}, kRed[3] = {230, 60, 50};
  const eRef<eBitmap> lock = titlePicture(256, 128, kShade, kRed, {{"X", 8, 3}});
  // The panel's overlay over the backdrop: clear, so that no dark square
  // covers the counters and the title beside the column.
  const eRef<eBitmap> overlay = new eBitmap(64, 64, eBitmap::RGBA8);
  overlay->clear(0, 0, 0, 0);
  return writeMenuPicture(folder, "levels/lock.tga", lock.get()) &&
         writeMenuPicture(folder, "projekt/lata.tga", overlay.get());
}

}  // namespace

bool writeFrame(const std::string& folder, const char* name, const std::function<void(eGroup*)>& fill,
                const FinishPlace* finish) {
  for (const Frame& f : kFrames)
    if (std::strcmp(f.name, name) == 0) return writeFrameScene(folder, f, fill, finish);
  return false;
}

FinishPlace finishAt(float y, float floor, float x) {
  return {ePoint3(x, y + 10, floor), eBox3{ePoint3(x - 600, y, floor), ePoint3(x + 600, y + 300, floor + 300)}};
}

FinishPlace finishAcrossX(float x, float y0, float y1, float floor) {
  return {ePoint3(x + 10, (y0 + y1) / 2, floor), eBox3{ePoint3(x, y0, floor), ePoint3(x + 300, y1, floor + 300)}, true};
}

void addFinish(eGroup* lit, int32_t index, const FinishPlace& place) {
  eProxy* line = placeObject(lit, "finishLine", "scripts/finish.def", place.line);
  if (place.acrossX) {
    eSRP at = line->getLocal();
    at.rotation = eQuat(0, 0, std::sin(float(M_PI) / 4), std::cos(float(M_PI) / 4));
    line->setLocal(at);
  }
  eBoxZone* finish = new eBoxZone(place.zone);
  finish->setName(eString("finish"));
  lit->attachChild(finish, -1);
  if (index == kLastIndex) {
    placeObject(lit, "credits", "scripts/credits.def", ePoint3(place.line.x, place.line.y + 190, kFloor));
    finish->addEnterAction(eAction(lit->findNodeByName(eString("credits")), eString("start"), nullptr, 0, true));
    return;
  }
  finish->addEnterAction(numberAction(line, "activateLevelByIdx", float(index), true));
  finish->addEnterAction(numberAction(line, "showLevelStatistic", 0, true));
}

bool writeFlowMedia(const std::string& folder) {
  eSoundFont bank;
  const std::vector<uint8_t> bankBytes = sf2::bytes(sf2::projectBank(100));
  if (bank.loadImage(bankBytes.data(), uint32_t(bankBytes.size()), "music/levels.sf2", 44100) !=
      eSoundFont::kBankLoaded)
    return false;
  if (!writeFlowScripts(folder) || !writeHubPictures(folder) || !writeHubScene(folder) ||
      !writeMisc(folder, "hub", "isHub = true\n") || !writeLoadingPicture(folder, "hub") ||
      !writeLoadingPicture(folder, "hub", "loading_pl.bmp", 1) ||
      !writeSong(folder, "hub", 67, 640000, bank))
    return false;
  for (const Frame& f : kFrames)
    if (!(f.write ? f.write(folder) : writeFrameScene(folder, f, {})) ||
        !writeMisc(folder, f.name, "", f.heroScript) || !writeLoadingPicture(folder, f.name) ||
        !writeSong(folder, f.name, f.root, f.tempo, bank))
      return false;
  return true;
}

}  // namespace demo
