#include "tools/StoryMedia.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/Bitmap.h"
#include "render/Material.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "tools/GameMedia.h"
#include "tools/SnowCourse.h"
#include "tools/SnowMarks.h"
#include "tools/SnowRace.h"
#include "tools/LevelScripts.h"
#include "tools/LoadingMarks.h"
#include "tools/SnowSky.h"
#include "tools/StoryTexts.h"
#include "tools/WavForms.h"
#include "tools/mkmidi/MidiWriter.h"

namespace demo {
namespace {

// The floor as on the other levels, 70 below the follow camera's eye.
constexpr float kGround = -70;
constexpr float kFieldEnd = 2600;
constexpr float kTaskPostX = 520, kTaskPostY = 20;
// The field reaches this far south of the start's row and its snow wall
// stands beyond, so that the follow camera, 640 behind the hero, sees the
// hero whole at the start.
constexpr float kFieldBack = -640;
// The story's timed task: this many crystals (its seconds are the
// snowman's script's).
constexpr int32_t kCrystals = 5;

// The snow level's place in the game's table.
constexpr int32_t kSnowIndex = 3;
static_assert(kLevelNames[kSnowIndex][0] == 's' && kLevelNames[kSnowIndex][1] == 'n');
// The speech ids of the snowman's lines, in the order he says them.
constexpr const char* kLineIds[kSpokenLines] = {"firefly_03", "firefly_07", "firefly_22"};

// The snowfield: white and pale blue squares, a snow wall behind the start
// (far enough for the follow camera) and one across its far end, pines,
// snow heaps and an ice rock beside the way, the crystals of the task, the
// snowman before the start and two medals off the way. The course leaves
// it east; its finish lies beyond the race.
void addSnowfield(eGroup* lit) {
  const eRef<eMaterial> snow = checkerMaterial("snow", rgb(240, 244, 252), rgb(196, 214, 244), 16);
  snow->_surface.soundTag = kSnowTag;
  const eRef<eMaterial> drift = checkerMaterial("drift", rgb(230, 236, 250), rgb(214, 224, 246), 4);
  const eRef<eMaterial> ice = checkerMaterial("ice", rgb(150, 200, 240), rgb(120, 175, 230), 4);
  const eRef<eMaterial> bark = checkerMaterial("bark", rgb(110, 75, 45), rgb(90, 60, 35), 4);
  const eRef<eMaterial> pine = checkerMaterial("pine", rgb(40, 100, 70), rgb(30, 80, 55), 4);
  solidBlock("snowField", lit, snow, ePoint3(-600, kFieldBack, kGround - 20), ePoint3(600, kFieldEnd, kGround));
  solidBlock("snowWall", lit, drift, ePoint3(-600, kFieldBack - 20, kGround), ePoint3(600, kFieldBack, kGround + 300));
  // The far wall's snow lies in its own shade, greyer than the field's.
  const eRef<eMaterial> shade = checkerMaterial("shadedDrift", rgb(150, 160, 185), rgb(140, 150, 175), 4);
  solidBlock("farWall", lit, shade, ePoint3(-600, kFieldEnd - 20, kGround), ePoint3(600, kFieldEnd, kGround + 300));
  struct Spot {
    float x, y;
  };
  int32_t n = 0;
  for (const Spot p : {Spot{-420, 700}, Spot{430, 1050}, Spot{-430, 1500}, Spot{420, 1850}}) {
    const std::string name = "pine" + std::to_string(n++);
    solidBlock((name + "Trunk").c_str(), lit, bark, ePoint3(p.x - 15, p.y - 15, kGround),
               ePoint3(p.x + 15, p.y + 15, kGround + 60));
    solidBlock((name + "Crown").c_str(), lit, pine, ePoint3(p.x - 60, p.y - 60, kGround + 60),
               ePoint3(p.x + 60, p.y + 60, kGround + 220));
  }
  solidBlock("heap0", lit, drift, ePoint3(260, 450, kGround), ePoint3(420, 560, kGround + 50));
  solidBlock("heap1", lit, drift, ePoint3(-420, 1200, kGround), ePoint3(-300, 1320, kGround + 40));
  solidBlock("iceRock", lit, ice, ePoint3(-500, 250, kGround), ePoint3(-380, 350, kGround + 90));

  // Two crystals on the straight way from the start, three on the way
  // round east and back south to the board's slope.
  const Spot crystals[kCrystals] = {{0, 600}, {0, 900}, {252, 1196}, {500, 876}, {446, 581}};
  for (int32_t i = 0; i < kCrystals; ++i)
    placeObject(lit, ("crystal" + std::to_string(i)).c_str(), "scripts/crystal.def",
                ePoint3(crystals[i].x, crystals[i].y, kGround + 40));
  // The snowman to the right of the way, facing the camera.
  placeObject(lit, "snowman", "scripts/snowman.def", ePoint3(220, 480, kGround));
  // Past his task, at the field's east edge where the way goes on down the
  // board's slope: his task over, a fall restarts the hero here.
  placeCheckpoint(lit, "zib02", ePoint3(kTaskPostX, kTaskPostY, kGround), kFacingEast, kAsidePostScript);
  // The two medals the level table counts for the snowfield.
  placeObject(lit, "medal0", "scripts/medal.def", ePoint3(-450, 420, kGround + 40));
  placeObject(lit, "medal1", "scripts/medal.def", ePoint3(450, 1650, kGround + 40));
}

}  // namespace

bool writeSnowScene(const std::string& folder, const FinishPlace* finish) {
  eKeepCurrentScene keep;
  eRef<eScene> scene = buildScene(ePoint3(0, 3400, kGround), 6, false);
  scene->setName(eString("snow"));
  eGroup* lit = eKindCast<eGroup>(scene->findNodeByName(eString("sunlit")));
  if (!lit) return false;
  addSnowfield(lit);
  addSnowCourse(lit);
  addSnowSky(scene.get());
  addSnowClock(lit);
  addSnowFinish(lit, kSnowIndex, finish);
  placeHeroStart(scene.get());
  return writeArchive(folder, "build/win32/snow.ar", scene.get());
}

namespace {

// The snowman: two white blocks, a black hat, coal eyes and a carrot nose.
// His head ("snowmanHead") and his mouth ("snowmanJaw") are the bones the
// talking head turns: the head swings about the vertical, the mouth opens
// about the sideways axis. He faces -Y, toward the start.
bool writeSnowman(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> root = new eGroup(eString("snowman"), nullptr);
  constexpr uint32_t kWhite = 250 | 250 << 8 | 255 << 16, kCoal = 30 | 30 << 8 | 35 << 16;
  flatBox("snowmanBody", root, kWhite, ePoint3(45, 45, 45));
  eTransform* head = placedTransform("snowmanHead", root, ePoint3(0, 0, 90));
  flatBox("snowmanHeadBlock", head, kWhite, ePoint3(30, 30, 30));
  flatBox("snowmanHat", placedTransform("snowmanHatAt", head, ePoint3(0, 0, 60)), kCoal, ePoint3(24, 24, 18));
  flatBox("snowmanNose", placedTransform("snowmanNoseAt", head, ePoint3(0, -36, 30)), 240 | 120 << 8 | 30 << 16,
          ePoint3(4, 8, 4));
  for (const float x : {-12.0f, 12.0f})
    flatBox(x < 0 ? "snowmanLeftEye" : "snowmanRightEye",
            placedTransform(x < 0 ? "snowmanLeftEyeAt" : "snowmanRightEyeAt", head, ePoint3(x, -31, 40)), kCoal,
            ePoint3(4, 2, 4));
  eTransform* jaw = placedTransform("snowmanJaw", head, ePoint3(0, -31, 10));
  flatBox("snowmanMouth", jaw, kCoal, ePoint3(14, 2, 4));
  return writeArchive(folder, "build/win32/objects/snowman.ar", root.get());
}

// A crystal is collected by touching it; it tells the snowman, who counts it.
BoxProp crystal() {
  return {"crystal", "crystal", "crystalBody", 170 | 225 << 8 | 255 << 16, ePoint3(8, 8, 14)};
}

// A pale blue diamond: the icon beside the task and at the meter's end.
eRef<eBitmap> crystalPicture() {
  eRef<eBitmap> icon = new eBitmap(64, 64, eBitmap::RGBA8);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const float d = std::fabs(float(x) - 31.5f) / 20 + std::fabs(float(y) - 31.5f) / 30;
      const uint32_t alpha = d < 1 ? 255 : 0, shade = uint32_t(200 + 55 * (x < 32));
      icon->setPixel(x, y, (shade - 60) | (shade - 20) << 8 | shade << 16 | alpha << 24);
    }
  return icon;
}

// The meter's pictures, 256 x 64 like the bar they stretch over: its fill,
// an ice-blue band, and its frame, a white outline round the band. Bars
// read their fill from "misc/powerBars/", frame and icon from "misc/powerbars/".
bool writeMeterPictures(const std::string& folder) {
  eRef<eBitmap> fill = new eBitmap(256, 64, eBitmap::RGBA8), frame = new eBitmap(256, 64, eBitmap::RGBA8);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 256; ++x) {
      const bool band = y >= 20 && y < 44, edge = (y == 18 || y == 19 || y == 44 || y == 45 || x < 2 || x >= 254) &&
                                                  y >= 18 && y < 46;
      fill->setPixel(x, y, band ? uint32_t(120 + x / 4) | 200u << 8 | 250u << 16 | 255u << 24 : 0);
      frame->setPixel(x, y, edge ? 0xFFFFFFFFu : 0);
    }
  const eRef<eBitmap> icon = crystalPicture();
  return writePicture(folder, "misc/crystal.tga", icon.get()) &&
         writePicture(folder, "misc/powerbars/crystal.tga", icon.get()) &&
         writePicture(folder, "misc/powerBars/crystals.tga", fill.get()) &&
         writePicture(folder, "misc/powerbars/powerBarRamka.tga", frame.get());
}

// The loading picture, 512 x 256 with 256 colours from night blue to white:
// snow falling over a hill; the loading screen writes the title over it.
bool writeLoadingPicture(const std::string& folder) {
  eRef<eBitmap> picture = new eBitmap(512, 256, eBitmap::PAL8_RGBX8);
  for (int32_t i = 0; i < 256; ++i) {
    uint8_t* entry = picture->_palette + 4 * i;
    entry[0] = uint8_t(20 + 235 * i / 255);
    entry[1] = uint8_t(30 + 225 * i / 255);
    entry[2] = uint8_t(70 + 185 * i / 255);
    entry[3] = 255;
  }
  uint32_t seed = 18;
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 512; ++x) {
      const float hill = 190 - 30 * std::sin(float(x) / 90);
      picture->_pixels[y * picture->_paddedWidth + x] = uint8_t(float(y) > hill ? 225 : y / 4);
    }
  for (int32_t flake = 0; flake < 300; ++flake) {
    seed = seed * 1103515245u + 12345u;
    const int32_t x = int32_t(seed >> 8) % 510, y = int32_t(seed >> 20) % 254;
    for (int32_t k = 0; k < 4; ++k) picture->_pixels[(y + k / 2) * picture->_paddedWidth + x + k % 2] = 255;
  }
  return markLevelPlace(picture.get(), "snow") && writePicture(folder, "levels/snow/loading.bmp", picture.get());
}

// The level's song: a slow waltz of bells over a soft bass, eight bars that loop.
bool writeSong(const std::string& folder) {
  std::string score =
      "division 480\ntempo 700000\nprogram 0 0\nprogram 1 2\nvolume 0 100\nvolume 1 70\npan 0 60\npan 1 60\n";
  const char* const tune[8][3] = {{"E5", "G5", "B5"}, {"A5", "G5", "E5"}, {"D5", "F#5", "A5"}, {"G5", "F#5", "D5"},
                                  {"C5", "E5", "G5"}, {"B4", "D5", "G5"}, {"A4", "C5", "E5"}, {"B4", "D#5", "F#5"}};
  const char* const bass[8] = {"E3", "A2", "D3", "G2", "C3", "G2", "A2", "B2"};
  for (int32_t bar = 0; bar < 8; ++bar) {
    score += "at " + std::to_string(bar * 1440) + "\nnote 1 " + bass[bar] + " 90 1400\n";
    for (int32_t beat = 0; beat < 3; ++beat)
      score += "at " + std::to_string(bar * 1440 + beat * 480) + "\nnote 0 " + tune[bar][beat] + " 100 400\n";
  }
  score += "end 11520\n";
  midi::Song song;
  std::string error;
  if (!midi::parseScore(score, song, &error)) return false;
  const std::vector<uint8_t> bytes = midi::bytes(song);
  return writeMediaFile(folder, "music/snow.mid", Bytes(bytes.begin(), bytes.end()));
}

}  // namespace

// A voice saying text, into the file name: a syllable of a falling hum
// every 0.12 s, 0.05 s for each character and 0.4 s more, so that the
// letters keep pace with it; 22.05 kHz mono.
bool writeVoice(const std::string& folder, const std::string& name, const char* text) {
  int32_t characters = 0;
  for (const char* c = text; *c; ++c) characters += (*c & 0xC0) != 0x80;
  const int32_t n = int32_t(22050 * (0.05 * double(characters) + 0.4));
  std::vector<int16_t> samples(static_cast<size_t>(n));
  const int32_t syllable = 22050 * 12 / 100;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = i / syllable, at = i % syllable;
    const float envelope = std::sin(float(M_PI) * float(at) / float(syllable)) * std::min(1.0f, float(n - i) / 600);
    const float hz = 180 + 40 * float(k % 3) - 60 * float(at) / float(syllable);
    samples[size_t(i)] = int16_t(12000 * envelope * std::sin(2 * float(M_PI) * hz * float(i) / 22050));
  }
  WavSpec wav;
  wav.data = pcm16(samples);
  const std::vector<uint8_t> bytes = wavBytes(wav);
  return writeMediaFile(folder, name.c_str(), Bytes(bytes.begin(), bytes.end()));
}

bool writeStoryMedia(const std::string& folder) {
  const std::string misc = "heroScript = Snowboarder\nnearPlane = 16\nfarPlane = 6500\nsoundFont = levels\nmidi1 = snow\n";
  if (!writeMediaFile(folder, "levels/snow/misc.ini", textBytes(misc)) || !writeSnowScene(folder) ||
      !writeSnowman(folder) || !writeSnowHero(folder) || !writeSnowRace(folder) || !writeSnowSky(folder) || !writeSnowMarks(folder) || !writeBoxProp(folder, crystal()) ||
      !writeMeterPictures(folder) ||
      !writeLoadingPicture(folder) || !writeSong(folder) || !writeLevelScripts(folder, "snow"))
    return false;
  for (int32_t l = 0; l < kLanguageCount; ++l)
    for (int32_t i = 0; i < kSpokenLines; ++i)
      if (!writeVoice(folder, std::string("sound/voices_") + kLanguageCodes[l] + "/snow/" + kLineIds[i] + "pc.wav",
                      storyTexts()[size_t(i)].text[l]))
        return false;
  return true;
}

}  // namespace demo
