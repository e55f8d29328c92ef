#include "tools/GameMedia.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "anim/ComponentCtrl.h"
#include "anim/LeafCtrl.h"
#include "audio/SoundFont.h"
#include "collision/Zone.h"
#include "game/camera/CameraZonePacket.h"
#include "core/Scramble.h"
#include "core/io/Archive.h"
#include "core/lang/String.h"
#include "core/lang/Values.h"
#include "hud/BuiltInFont.h"
#include "hud/Font.h"
#include "jix/Action.h"
#include "jix/Actor.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "render/Texture.h"
#include "render/bmpio.h"
#include "scene/Billboard.h"
#include "scene/Cache.h"
#include "scene/Pivot.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "tools/DemoEffects.h"
#include "tools/DemoMedia.h"
#include "tools/DemoNpcMedia.h"
#include "tools/EnergyBarMedia.h"
#include "tools/FlowMedia.h"
#include "tools/HeroFigure.h"
#include "tools/LoadingMarks.h"
#include "tools/ForestVisibility.h"
#include "tools/LevelScripts.h"
#include "tools/OrchardExtras.h"
#include "tools/WavForms.h"
#include "tools/mkmidi/MidiWriter.h"
#include "tools/mksf2/SfWriter.h"
#include "zib2/menu/Menu.h"

namespace demo {

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

bool writePicture(const std::string& folder, const std::string& name, const eBitmap* bitmap) {
  const std::vector<uint8_t> bytes = name.ends_with(".tga") ? tgaEncode(name.c_str(), bitmap)
                                                            : bmpEncode(name.c_str(), bitmap);
  return !bytes.empty() && writeMediaFile(folder, name.c_str(), Bytes(bytes.begin(), bytes.end()));
}

bool writeArchive(const std::string& folder, const std::string& name, eObject* object) {
  return writeMediaFile(folder, name.c_str(), archiveBytes(object));
}

namespace {

Bytes scrambled(std::string text) {
  scrambleBytes(text.data(), int32_t(text.size()));
  return textBytes(text);
}

// The built-in font, read from the image the program carries.
eRef<eFont> builtInFont() {
  uint32_t size = 0;
  const uint8_t* image = builtInFontImage(&size);
  return eRef<eFont>(eKindCast<eFont>(eArchive::loadObject(eArchiveImage{image, int32_t(size)}, 84, 137)));
}

// A 256-colour picture: index i of the palette blends from the background
// colour (0) to the ink colour (255), as the glyphs' coverage does.
class PalettePicture {
 public:
  PalettePicture(int32_t width, int32_t height, const uint8_t paper[3], const uint8_t ink[3])
      : _bitmap(new eBitmap(width, height, eBitmap::PAL8_RGBX8)) {
    std::memset(_bitmap->_pixels, 0, size_t(_bitmap->getDataSize()));
    for (int32_t i = 0; i < 256; ++i) {
      uint8_t* entry = _bitmap->_palette + 4 * i;
      for (int32_t k = 0; k < 3; ++k) entry[k] = uint8_t(paper[k] + (ink[k] - paper[k]) * i / 255);
      entry[3] = 255;
    }
  }
  // A text line centred on x, its glyph cells' tops at y, scale times the
  // atlas size (nearest pixel), or smaller where that would not fit.
  void text(const eFont& font, const char* utf8, int32_t centreX, int32_t top, int32_t scale) {
    const std::u16string line = utf16(utf8);
    float width = 0;
    for (const char16_t c : line) width += font.glyphWidth(font.glyphIndex(uint16_t(c))) / 2;
    while (scale > 1 && width * float(scale) > float(_bitmap->_width - 32)) --scale;
    float x = float(centreX) - width * float(scale) / 2;
    const eBitmap* atlas = font._maps[0]->_bitmap.get();
    for (const char16_t c : line) {
      const int32_t glyph = font.glyphIndex(uint16_t(c));
      if (glyph < 0) continue;
      const int32_t cx = eFont::kCell * (glyph % eFont::kColumns), cy = eFont::kCell * (glyph / eFont::kColumns);
      for (int32_t y = 0; y < eFont::kCell * scale; ++y)
        for (int32_t dx = 0; dx < eFont::kCell * scale; ++dx) {
          const int32_t px = int32_t(x) + dx, py = top + y;
          if (px < 0 || py < 0 || px >= _bitmap->_width || py >= _bitmap->_height) continue;
          const uint8_t cover = atlas->_pixels[(cy + y / scale) * atlas->_paddedWidth + cx + dx / scale];
          uint8_t& to = _bitmap->_pixels[py * _bitmap->_paddedWidth + px];
          to = std::max(to, cover);
        }
      x += font.glyphWidth(glyph) / 2 * float(scale);
    }
  }
  // A band of the given palette index.
  void band(int32_t top, int32_t height, uint8_t index) {
    for (int32_t y = top; y < top + height; ++y)
      std::memset(_bitmap->_pixels + y * _bitmap->_paddedWidth, index, size_t(_bitmap->_width));
  }
  eBitmap* get() { return _bitmap.get(); }

 private:
  eRef<eBitmap> _bitmap;
};

// A true-colour picture filled by a function of the position.
template <typename Fill>
eRef<eBitmap> picture(int32_t width, int32_t height, int32_t format, Fill fill) {
  eRef<eBitmap> bitmap = new eBitmap(width, height, format);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) bitmap->setPixel(x, y, fill(x, y));
  return bitmap;
}

constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// The three legal screens and each level's loading picture: 512 x 256,
// 8-bit, the project's own words. A loading picture holds no words of a
// language: the loading screen writes the level's title over it from the
// language file. The first level's picture is read under its Polish name
// in Polish.
bool writeScreens(const std::string& folder, const eFont& font) {
  static const uint8_t kNight[3] = {16, 24, 48}, kCream[3] = {250, 240, 210};
  struct Screen {
    std::string name;
    std::string lines[3];
    int32_t secondScale = 1;
    const char* level = nullptr;  // a level's loading picture
  };
  std::vector<Screen> screens = {
      {"misc/legal/1_brix.bmp", {"The Zib 2 Project", "presents", ""}},
      {"misc/legal/2_legal_lines.bmp",
       {"Every picture, sound and word", "of this game is the project's own,", "made by its own tools."}},
      {"misc/legal/3_zib_EN.bmp", {"ZIB 2", "a demo of the game", ""}},
      {"misc/legal/3_zib_PL.bmp", {"ZIB 2", "demo gry", ""}},
  };
  for (size_t i = 0; i < std::size(kLevelNames); ++i) {
    const std::string level = "levels/" + std::string(kLevelNames[i]) + "/";
    // The level's place in the table, large: "1 / 2".
    const std::string place = std::to_string(i + 1) + " / " + std::to_string(std::size(kLevelNames));
    screens.push_back({level + "loading.bmp", {"ZIB 2", place, ""}, 2, kLevelNames[i]});
  }
  for (const Screen& s : screens) {
    PalettePicture pic(512, 256, kNight, kCream);
    pic.band(24, 2, 120);
    pic.band(230, 2, 120);
    pic.text(font, s.lines[0].c_str(), 256, 60, 2);
    pic.text(font, s.lines[1].c_str(), 256, 130, s.secondScale);
    pic.text(font, s.lines[2].c_str(), 256, 165, 1);
    if ((s.level && !markLevelPlace(pic.get(), s.level)) || !writePicture(folder, s.name, pic.get())) return false;
  }
  // The bar grows over the loading picture; the logo is drawn over the menu.
  const eRef<eBitmap> bar = picture(64, 8, eBitmap::RGBA8, [](int32_t, int32_t y) {
    const uint32_t v = uint32_t(200 - 12 * std::abs(2 * y - 7));
    return rgba(v, v / 2 + 100, 40, 255);
  });
  if (!writePicture(folder, "misc/powerBars/loading_bar.tga", bar.get())) return false;
  for (const char* name : {"misc/demo_pc_ml/zib_small_logo.tga", "misc/demo_pc_ml/zib_small_logo_pl.tga"}) {
    PalettePicture logo(128, 64, kNight, kCream);
    logo.text(font, "ZIB 2", 64, 7, 2);
    eRef<eBitmap> rgbaLogo = picture(128, 64, eBitmap::RGBA8, [&](int32_t x, int32_t y) {
      const uint8_t cover = logo.get()->_pixels[y * logo.get()->_paddedWidth + x];
      return rgba(250, 220, 120, cover);
    });
    if (!writePicture(folder, name, rgbaLogo.get())) return false;
  }
  return true;
}

// The menu's pictures, compiled as the menu loads them, and the HUD's icons.
bool writeMenuAndHud(const std::string& folder) {
  const auto soft = [](float d) { return uint32_t(255 * std::clamp(1 - d, 0.0f, 1.0f)); };
  const eRef<eBitmap> pictures[] = {
      // select bar, horizontal and vertical separators
      picture(64, 16, eBitmap::RGBA8,
              [&](int32_t x, int32_t y) { return rgba(255, 210, 90, soft(std::abs(y - 7.5f) / 8) * (x % 63 ? 1 : 0)); }),
      picture(64, 4, eBitmap::RGBA8, [](int32_t, int32_t y) { return rgba(240, 230, 200, y == 1 || y == 2 ? 255 : 80); }),
      picture(4, 64, eBitmap::RGBA8, [](int32_t x, int32_t) { return rgba(240, 230, 200, x == 1 || x == 2 ? 255 : 80); }),
      // the darker bands behind the item column
      picture(16, 64, eBitmap::RGBA8, [](int32_t, int32_t y) { return rgba(0, 0, 20, uint32_t(110 + 2 * y)); }),
      picture(64, 64, eBitmap::RGBA8,
              [](int32_t x, int32_t y) { return rgba(20 + x, 40 + y / 2, uint32_t(90 + (x ^ y) % 32), 255); }),
      picture(64, 32, eBitmap::RGBA8,
              [&](int32_t x, int32_t y) {
                return rgba(255, 255, 255, soft(std::hypot((x - 32) / 30.0f, (y - 16) / 14.0f)) / 2);
              }),
      picture(64, 32, eBitmap::RGBA8,
              [&](int32_t x, int32_t y) {
                return rgba(230, 240, 255, soft(std::hypot((x - 24) / 22.0f, (y - 18) / 12.0f)) / 2);
              }),
  };
  int32_t next = 0;
  for (const char* name : eMenu::kPictureNames)
    if (name && !writeMenuPicture(folder, name, pictures[next++].get())) return false;
  // Medal, boomerang, crystals, treasure, star, clock: a disc each in its colour.
  struct Icon {
    const char* name;
    uint32_t r, g, b;
  };
  const Icon icons[] = {{"medal", 240, 200, 60},    {"bumerang", 200, 120, 60}, {"krysztaly", 120, 220, 255},
                        {"skarb", 250, 230, 90},    {"gwiazdka", 255, 250, 150}, {"zegar", 220, 220, 230}};
  for (const Icon& icon : icons) {
    eRef<eBitmap> bitmap = picture(32, 32, eBitmap::RGBA8, [&](int32_t x, int32_t y) {
      const float d = std::hypot(x - 15.5f, y - 15.5f) / 15;
      const float shade = 1 - 0.4f * std::clamp((x + y) / 62.0f, 0.0f, 1.0f);
      return rgba(uint32_t(float(icon.r) * shade), uint32_t(float(icon.g) * shade), uint32_t(float(icon.b) * shade),
                  soft(std::max(0.0f, (d - 0.9f) * 10)));
    });
    if (!writeArchive(folder, std::string("misc/") + icon.name + ".ar", bitmap.get())) return false;
  }
  // The master camera's steering-impossible icon: a ring crossed out.
  eRef<eBitmap> camera = picture(32, 32, eBitmap::RGBA8, [&](int32_t x, int32_t y) {
    const float ring = std::fabs(std::hypot(x - 15.5f, y - 15.5f) - 12) / 2;
    const float bar = std::fabs(float(x - y)) / 2;
    return rgba(240, 70, 60, soft(std::max(0.0f, std::min(ring, bar) - 0.5f)));
  });
  return writePicture(folder, "misc/camera.tga", camera.get());
}

// The master camera's shake: the dummy "+Dummy01" swings its position to
// either side with a falling amplitude over the shake's 20 frames.
bool writeCameraShake(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> root = new eGroup(eString("shaking_camera_offset"), nullptr);
  eTransform* dummy = new eTransform(eString("+Dummy01"), root);
  eRef<eLeafCtrl<ePoint3Key>> track = new eLeafCtrl<ePoint3Key>;
  for (int32_t k = 0; k <= 10; ++k) {
    const float amplitude = 6 * float(10 - k) / 10 * (k % 2 ? -1.0f : 1.0f);
    ePoint3Key key;
    key.time = float(2 * k);
    key.value = ePoint3(amplitude, amplitude / 2, amplitude);
    track->_keys.append(key);
  }
  eSRPCombineCtrl* combine = new eSRPCombineCtrl;
  combine->setPosCtrl(track.get());
  dummy->setSRPCtrl(combine);
  return writeArchive(folder, "shaking_camera_offset.ar", root.get());
}

// Short tones and a noise tick for the menu, 22.05 kHz mono.
bool writeSounds(const std::string& folder) {
  struct Tone {
    const char* name;
    float hz, seconds, noise;
  };
  const Tone tones[] = {{"mnu_move.wav", 880, 0.06f, 0},    {"mnu_entr.wav", 660, 0.12f, 0},
                        {"mnu_app.wav", 440, 0.2f, 0},      {"mnu_cheat.wav", 1320, 0.3f, 0.3f},
                        {"mnu_music.wav", 523.25f, 1.5f, 0}};
  uint32_t seed = 18;
  for (const Tone& t : tones) {
    const int32_t n = int32_t(22050 * t.seconds);
    std::vector<int16_t> samples(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      const float noise = float(int32_t(seed >> 16 & 0x7FFF) - 16384) / 16384;
      const float envelope = std::min(1.0f, float(n - i) / 400) * std::min(1.0f, float(i) / 40);
      const float tone = std::sin(2 * float(M_PI) * t.hz * float(i) / 22050);
      samples[size_t(i)] = int16_t(9000 * envelope * ((1 - t.noise) * tone + t.noise * noise));
    }
    WavSpec wav;
    wav.data = pcm16(samples);
    const std::vector<uint8_t> bytes = wavBytes(wav);
    if (!writeMediaFile(folder, (std::string("sound/") + t.name).c_str(), Bytes(bytes.begin(), bytes.end())))
      return false;
  }
  return true;
}

// The orchard's song: eight bars of 3/4 that loop, a bass note a bar under a
// lead of quarter notes, as loud as the other levels' songs.
std::string orchardScore() {
  static const int32_t kBass[8] = {50, 55, 57, 50, 47, 52, 45, 50};
  static const int32_t kLead[8][3] = {{74, 78, 81}, {79, 78, 76}, {73, 76, 81}, {78, 74, 69},
                                      {71, 74, 79}, {76, 79, 83}, {81, 79, 76}, {74, 69, 74}};
  std::string s = "division 480\ntempo 600000\nprogram 0 0\nprogram 1 2\nvolume 0 100\nvolume 1 85\n";
  for (int32_t bar = 0; bar < 8; ++bar) {
    s += "at " + std::to_string(bar * 1440) + "\nnote 1 " + std::to_string(kBass[bar]) + " 100 1400\n";
    for (int32_t beat = 0; beat < 3; ++beat)
      s += "at " + std::to_string(bar * 1440 + beat * 480) + "\nnote 0 " + std::to_string(kLead[bar][beat]) +
           " 95 440\n";
  }
  return s + "end 11520\n";
}

bool writeMusic(const std::string& folder) {
  const std::vector<uint8_t> bank = sf2::bytes(sf2::projectBank(100));
  midi::Song empty;
  midi::finish(empty, 960);
  midi::Song song, orchard;
  std::string error;
  if (!midi::parseScore(midi::projectScore(), song, &error) || !midi::parseScore(orchardScore(), orchard, &error))
    return false;
  const std::vector<uint8_t> emptyBytes = midi::bytes(empty), songBytes = midi::bytes(song),
                             orchardBytes = midi::bytes(orchard);
  // Every song within the player's limits on the bank it plays with.
  eSoundFont loaded;
  if (loaded.loadImage(bank.data(), uint32_t(bank.size()), "music/levels.sf2", 44100) != eSoundFont::kBankLoaded)
    return false;
  for (const std::vector<uint8_t>* file : {&emptyBytes, &songBytes, &orchardBytes}) {
    const midi::SongCheck check = midi::checkSong(*file, loaded);
    if (!check.ok()) {
      std::fprintf(stderr, "a song fails the player's limits: %s\n", check.fatal.c_str());
      return false;
    }
  }
  return writeMediaFile(folder, "music/levels.sf2", Bytes(bank.begin(), bank.end())) &&
         writeMediaFile(folder, "music/empty.mid", Bytes(emptyBytes.begin(), emptyBytes.end())) &&
         writeMediaFile(folder, "music/meadow.mid", Bytes(songBytes.begin(), songBytes.end())) &&
         writeMediaFile(folder, "music/orchard.mid", Bytes(orchardBytes.begin(), orchardBytes.end()));
}

// The demo level. The hero starts kCameraR along +Y from the origin, facing
// +Y, on the floor kEyeH below it (the origin was the eye of the first
// follow camera; the hero script's camera now stands farther back and
// higher). The course runs along +Y: open floor to walk on, a 60-high
// platform to jump onto, a gap over the void at the platform's far edge,
// and beyond it the upper floor with the checkpoint and a row of medals, a
// pool to swim across, the far floor, and past a second gap the stage floor,
// from whose near part the path runs east to the finish; on the stage the
// box, large enough to show around the hero from the start.
constexpr float kCameraR = 160;
constexpr float kEyeH = 70;
constexpr float kGround = -kEyeH;
constexpr float kPlatformH = 60;
constexpr float kUpperTop = kGround + kPlatformH;
// The pool: y 1950 to 2350, its water kPoolWater below the floor around
// it, its bottom deep enough that a swimmer never touches it.
constexpr float kPoolNear = 1950;
constexpr float kPoolFar = 2350;
constexpr float kPoolWater = kUpperTop - 30;
constexpr float kPoolBottom = kUpperTop - 160;
// The second gap over the void.
constexpr float kGapNear = 2900;
constexpr float kStepY = 2700;
constexpr float kStepH = 20;
constexpr float kThornsY = 2620;
constexpr float kHeartY = 2670;
constexpr float kGapFar = 3050;
// The box turns through a circle of 80.6 x kBoxScale about the stage: clear
// of the second gap and of the stage floor's near part, where the path
// east begins, and as large seen from the start as the stage is far.
constexpr float kStageY = 5000;
constexpr float kBoxScale = 16.1f;
constexpr float kCheckpointY = 1400;
constexpr int32_t kMedals = 10;
constexpr float kFirstMedalY = 1450;
constexpr float kMedalStep = 40;

constexpr float kBallY = 2600;
// The wall's face behind the start, at the floor's back edge: 720 behind
// the start, so that the follow camera, 640 behind the hero, stands clear of
// it there.
constexpr float kMeadowBackY = -560;
// Beyond the second gap the path turns east off the stage floor's near part
// (y kGapFar to kPathFar, clear of the turning box) and runs on in sections
// to the finish across it, a minute's walk from the start; every fifth
// section but the last ends kPathGap short, at a gap to jump.
constexpr float kPathFar = 3800;
constexpr float kPathSection = 1200;
constexpr int32_t kPathSections = 21;
constexpr float kPathGap = 150;
constexpr float kPathFinishX = 600 + kPathSection * (kPathSections - 1);
// The courses' places in the game's table.
constexpr int32_t kMeadowIndex = 1, kOrchardIndex = 2;
static_assert(kLevelNames[kMeadowIndex][0] == 'm' && kLevelNames[kOrchardIndex][0] == 'o');
// The camera's height over the far floor, above the hero's feet.
constexpr float kHintH = 250;
constexpr float kTargetX = -70;

// The first level's course (see above), under the lit group.
void addMeadowCourse(eGroup* lit, const FinishPlace* finish) {
  eRef<eMaterial> grass = checkerMaterial("grass", rgb(90, 150, 70), rgb(60, 115, 50), 16);
  eRef<eMaterial> stone = checkerMaterial("stone", rgb(150, 140, 125), rgb(120, 110, 100), 4);
  solidBlock("floor", lit, grass, ePoint3(-600, kMeadowBackY - 20, kGround - 20), ePoint3(600, 1100, kGround));
  // A wall closes the floor's back edge, behind the falling crate's ledge:
  // a hero walking back from the start stops there instead of falling.
  eRef<eMaterial> wall = checkerMaterial("wall", rgb(110, 110, 112), rgb(92, 92, 96), 4);
  solidBlock("backWall", lit, wall, ePoint3(-600, kMeadowBackY - 20, kGround),
             ePoint3(600, kMeadowBackY, kGround + 300));
  solidBlock("platform", lit, stone, ePoint3(-200, 800, kGround), ePoint3(200, 1100, kGround + kPlatformH));
  // The gap: y 1100 to 1250.
  solidBlock("upperFloor", lit, grass, ePoint3(-600, 1250, kUpperTop - 20), ePoint3(600, kPoolNear, kUpperTop));
  // The pool's basin of stone; its water is a thin slab of a surface that
  // marks the hero in water without killing it, and stops nothing.
  solidBlock("poolBottom", lit, stone, ePoint3(-600, kPoolNear, kPoolBottom - 20), ePoint3(600, kPoolFar, kPoolBottom));
  solidBlock("poolNearWall", lit, stone, ePoint3(-600, kPoolNear, kPoolBottom), ePoint3(600, kPoolNear + 10, kUpperTop));
  solidBlock("poolFarWall", lit, stone, ePoint3(-600, kPoolFar - 10, kPoolBottom), ePoint3(600, kPoolFar, kUpperTop));
  for (const float x : {-600.0f, 590.0f})
    solidBlock(x < 0 ? "poolLeftWall" : "poolRightWall", lit, stone, ePoint3(x, kPoolNear + 10, kPoolBottom),
               ePoint3(x + 10, kPoolFar - 10, kUpperTop));
  eRef<eMaterial> water = checkerMaterial("water", rgb(40, 170, 170), rgb(50, 185, 180), 8);
  water->_surface.pp = PP_GIRAFFE_WATER;
  solidBlock("poolWater", lit, water, ePoint3(-590, kPoolNear + 10, kPoolWater - 2),
             ePoint3(590, kPoolFar - 10, kPoolWater));
  solidBlock("farFloor", lit, grass, ePoint3(-600, kPoolFar, kUpperTop - 20), ePoint3(600, kGapNear, kUpperTop));
  // A thorn hedge across the far floor: it stops nothing, but walking
  // through it hurts; a heart beyond it makes up for that.
  eRef<eMaterial> thorns = checkerMaterial("thorns", rgb(120, 40, 90), rgb(80, 30, 60), 8);
  thorns->_surface.pp = PP_HURT_OBJECT;
  solidBlock("thorns", lit, thorns, ePoint3(-600, kThornsY, kUpperTop), ePoint3(600, kThornsY + 15, kUpperTop + 40));
  placeObject(lit, "heart", "scripts/heart.def", ePoint3(0, kHeartY, kUpperTop + 40));
  // A step up on the far floor, low enough to walk up.
  solidBlock("step", lit, stone, ePoint3(-600, kStepY, kUpperTop), ePoint3(600, kGapNear, kUpperTop + kStepH));
  // The second gap keeps the hero off the turning box.
  solidBlock("stageFloor", lit, grass, ePoint3(-600, kGapFar, kUpperTop - 20), ePoint3(600, 6300, kUpperTop));
  // The path east, a section at a time, with its gaps.
  for (int32_t i = 0; i < kPathSections; ++i) {
    const float x = 600 + kPathSection * float(i);
    const float gap = i % 5 == 4 && i < kPathSections - 5 ? kPathGap : 0;
    solidBlock(("path" + std::to_string(i)).c_str(), lit, i % 2 ? stone : grass, ePoint3(x, kGapFar, kUpperTop - 20),
               ePoint3(x + kPathSection - gap, kPathFar, kUpperTop));
  }

  // Ten medals in a row beyond the gap, at the hero's middle.
  for (int32_t i = 0; i < kMedals; ++i)
    placeObject(lit, ("medal" + std::to_string(i)).c_str(), "scripts/medal.def",
                ePoint3(0, kFirstMedalY + kMedalStep * float(i), kUpperTop + 40));

  // On the far floor a ball on the course, for the hero to pick up and
  // throw at the target post beside the course, just before the second gap.
  placeObject(lit, "ball", "scripts/ball.def", ePoint3(0, kBallY, kUpperTop + 20));
  placeObject(lit, "target", "scripts/target.def", ePoint3(kTargetX, kGapNear - 20, kUpperTop + kStepH));

  // Over the far floor a camera zone raises the follow camera: its hint
  // goes to the master camera ("$observer"), which hands it to the hero's
  // follow camera while the hero is inside.
  eBoxZone* high = new eBoxZone(eBox3{ePoint3(-600, kPoolFar, kUpperTop), ePoint3(600, kGapNear, kUpperTop + 300)});
  high->setName(eString("highCamera"));
  lit->attachChild(high, -1);
  eRef<eCameraZonePacket> hint = new eCameraZonePacket;
  hint->h = kHintH;
  hint->r = kCameraR;
  eAction enter(nullptr, eString("enterCameraZone"), hint.get(), 0, false), leave(nullptr, eString("leaveCameraZone"), nullptr, 0, false);
  enter._targetName = leave._targetName = eString("$observer");
  high->addEnterAction(enter);
  high->addLeaveAction(leave);

  // At the path's end, the finish across it: a zone whose entry by the hero
  // (any actor of a script that is or extends "Hero") opens the next level
  // and shows the statistics, as every level's.
  addFinish(lit, kMeadowIndex, finish ? *finish : finishAcrossX(kPathFinishX, kGapFar, kPathFar, kUpperTop));

  // The checkpoint on the way from the gap to the medals.
  placeCheckpoint(lit, "zib02", ePoint3(0, kCheckpointY, kGround + kPlatformH));

  // The enemy on its grid map over the open floor, and the falling crate.
  addEnemy(addNpcMap(lit, kGround), kGround);
  addFallingCrate(lit, kGround);
}

// The second level: from the start the floor runs on along +Y to a ramp of
// kRampDegrees up to a platform kPlatformH high, where a crate stands for
// the hero to push along the platform's length to the finish near its end.
// Behind the start a wall closes the floor, its face at y kBackWallY, 720
// behind the start and 80 behind the follow camera's place there (y -480):
// room for the camera and its collision volume, so that the level opens on
// the floor, the hero and the ramp; a hero walking back toward the wall
// draws the camera into it but for the camera's collision response.
constexpr float kRampFoot = 500;
constexpr float kRampDegrees = 20;
constexpr float kOrchardFloorEnd = 1600;
constexpr float kOrchardEnd = 10500;
constexpr float kCrateY = 1000;
constexpr float kOrchardCheckpointY = 800;
constexpr float kBackWallY = -560;
constexpr float kOrchardFinishY = 10150;
// The turning box, whose faces stop the crate, stands beyond the platform.
constexpr float kOrchardStageY = kOrchardEnd + 1400;

void addOrchardCourse(eGroup* lit, const FinishPlace* finish) {
  eRef<eMaterial> grass = checkerMaterial("grass", rgb(90, 150, 70), rgb(60, 115, 50), 16);
  eRef<eMaterial> stone = checkerMaterial("stone", rgb(150, 140, 125), rgb(120, 110, 100), 4);
  eRef<eMaterial> wall = checkerMaterial("wall", rgb(110, 110, 112), rgb(92, 92, 96), 4);
  solidBlock("floor", lit, grass, ePoint3(-600, kBackWallY - 20, kGround - 20), ePoint3(600, kOrchardFloorEnd, kGround));
  solidBlock("backWall", lit, wall, ePoint3(-600, kBackWallY - 20, kGround), ePoint3(600, kBackWallY, kGround + 300));
  const float rampTop = kRampFoot + kPlatformH / std::tan(kRampDegrees * float(M_PI) / 180);
  solidRamp("ramp", lit, stone, ePoint3(-200, kRampFoot, kGround), ePoint3(200, rampTop, kUpperTop));
  solidBlock("platform", lit, stone, ePoint3(-200, rampTop, kGround), ePoint3(200, kOrchardEnd, kUpperTop));
  placeObject(lit, "pushCrate", "scripts/crate.def", ePoint3(0, kCrateY, kUpperTop));
  // The climb done, a fall from the platform restarts the hero on its top,
  // behind the crate (which a restart puts back where it stood): the zone
  // across the ramp's top makes the post beside the way the checkpoint.
  eProxy* post = placeCheckpoint(lit, "zib02", ePoint3(0, kOrchardCheckpointY, kUpperTop), kFacingNorth,
                                 kAsidePostScript);
  eBoxZone* climbed = new eBoxZone(eBox3{ePoint3(-200, kOrchardCheckpointY - 40, kUpperTop),
                                         ePoint3(200, kOrchardCheckpointY, kUpperTop + 300)});
  climbed->setName(eString("climbed"));
  lit->attachChild(climbed, -1);
  climbed->addEnterAction(eAction(post, eString("taskDone"), nullptr, 0, false));
  // The finish over the platform's far part, where the crate is pushed to.
  addFinish(lit, kOrchardIndex, finish ? *finish : finishAt(kOrchardFinishY, kUpperTop));
  addOrchardExtras(lit);
}

// The hero: an actor whose figure (tools/HeroFigure) fills its collision
// cylinder in the block blue, so that it stands out against the meadow,
// the box and the sky. Its push track moves it kPushSpeed a frame along its
// facing: the push mode moves the hero by the track's change alone, the
// other modes at speeds of their own.
constexpr float kPushSpeed = 5;

bool writeHero(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<Actor> hero = new Actor(eString("zib"), nullptr);
  hero->_flags |= NF_CTRL_AS_CHANGE;
  addHeroFigure(hero.get(), kPushSpeed, 0);
  // The hand a carried object is held in: before the body (the hero faces
  // its -Y), at its chest.
  ePivot* hand = new ePivot(eString("hand"), hero.get());
  eSRP at = eSRP::identity();
  at.position = ePoint3(0, -50, 70);
  hand->setLocal(at);
  // The head a look gadget turns, at the top of the body.
  ePivot* head = new ePivot(eString("head"), hero.get());
  head->_flags &= ~NF_CTRL_AS_CHANGE;  // the look's controller gives the whole turn
  at.position = ePoint3(0, 0, 50);
  head->setLocal(at);
  // The wake the boat mode fades with its speed.
  new eNode(eString("+killwasser"), hero.get());
  return writeArchive(folder, "build/win32/characters/zib/zib.ea", hero.get());
}

}  // namespace

bool writeCourseScene(const std::string& folder, const char* name, const FinishPlace* finish) {
  eKeepCurrentScene keep;
  const bool orchard = std::strcmp(name, "orchard") == 0;
  eRef<eScene> scene =
      buildScene(ePoint3(0, orchard ? kOrchardStageY : kStageY, kUpperTop), kBoxScale, false);
  scene->setName(eString(name));
  eGroup* lit = eKindCast<eGroup>(scene->findNodeByName(eString("sunlit")));
  if (!lit) return false;
  if (orchard)
    addOrchardCourse(lit, finish);
  else
    addMeadowCourse(lit, finish);

  placeHeroStart(scene.get());
  addEffects(scene.get());
  return writeArchive(folder, std::string("build/win32/") + name + ".ar", scene.get());
}

bool writeBoxProp(const std::string& folder, const BoxProp& prop) {
  eKeepCurrentScene keep;
  eRef<eGroup> root = new eGroup(eString(prop.group), nullptr);
  flatBox(prop.body, root, prop.colour, prop.half);
  return writeArchive(folder, "build/win32/objects/" + std::string(prop.file) + ".ar", root.get());
}

namespace {

// The props: a pickup is collected by touching it (its pickup gadget applies
// it to the hero, the HUD showing the change), then hidden; a medal counts in
// the game's medal counter, a heart gives back energy and stays while the
// hero's energy is full. The checkpoint (a red post), touched, becomes the
// game's checkpoint, where a fall into the void or the loss of all energy
// restarts the hero. The ball
// (an orange cube) is picked up when touched and thrown; a flight that runs
// too long brings it back above its place. The target (a white post) offers
// itself to the hero's throws. The finish line is a white stripe across the
// stage floor with the level changer that the finish zone tells to go on.
// The crate (a brown cube) is pushed by a hero squarely before one of its
// faces.
bool writeProps(const std::string& folder) {
  const BoxProp props[] = {
      {"medal", "medal", "medalBody", 240 | 200 << 8 | 60 << 16, ePoint3(12, 3, 12)},
      {"heart", "heart", "heartBody", 230 | 30 << 8 | 60 << 16, ePoint3(10, 4, 10)},
      {"checkpoint", "checkpoint", "checkpointPost", 220 | 40 << 8 | 40 << 16, ePoint3(6, 6, 50)},
      {"ball", "ball", "ballBody", 250 | 130 << 8 | 30 << 16, ePoint3(15, 15, 15)},
      {"target", "target", "targetPost", 240 | 240 << 8 | 240 << 16, ePoint3(6, 6, 60)},
      {"finish", "finishLine", "finishStripe", 250 | 250 << 8 | 250 << 16, ePoint3(600, 10, 1)},
      {"crate", "crate", "crateBody", 170 | 110 << 8 | 50 << 16, ePoint3(40, 40, 40)},
  };
  for (const BoxProp& prop : props)
    if (!writeBoxProp(folder, prop)) return false;
  eKeepCurrentScene keep;
  eRef<eGroup> aside = new eGroup(eString("asidePost"), nullptr);
  flatBox("asidePostBody", placedTransform("asidePostAt", aside, ePoint3(kPostAside, 0, 0)),
          220 | 40 << 8 | 40 << 16, ePoint3(6, 6, 50));
  return writeArchive(folder, "build/win32/objects/asidePost.ar", aside.get());
}

bool writeLevels(const std::string& folder) {
  std::string table = "; The game's levels, in play order.\n";
  for (const char* name : kLevelNames) table += std::string("+level:\"") + name + "\"\n";
  if (!writeMediaFile(folder, "levels.ini", scrambled(table)) ||
      !writeMediaFile(folder, "items.ini",
                      scrambled("; Each level's medals, crystals and stars.\n+items:\"meadow:10\"\n"
                                "+items:\"snow:2,5\"\n+items:\"lake:2\"\n+items:\"forest:2\"\n+items:\"arena:2\"\n")))
    return false;
  for (const char* name : {"meadow", "orchard"}) {
    const std::string misc = "heroScript = Tovik\nnearPlane = 16\nfarPlane = 6500\nsoundFont = levels\nmidi1 = " +
                             std::string(name) + "\n";
    if (!writeMediaFile(folder, ("levels/" + std::string(name) + "/misc.ini").c_str(), textBytes(misc)) ||
        !writeCourseScene(folder, name))
      return false;
  }
  // The hero's scripts (content/shared/): the general hero "Hero", which
  // gadgets that serve the hero (pushables, throwables, zones) know it by,
  // and the courses' "Tovik", which extends it.
  return writeLevelScripts(folder, "shared") && writeLevelScripts(folder, "meadow") &&
         writeLevelScripts(folder, "orchard") &&
         writeMediaFile(folder, "objects/px_simple_occ.TXT",
                        textBytes("; Drawn instanced: the forest's rocks.\n" + std::string(kRockFile) + "\n"));
}

}  // namespace

eProxy* placeObject(eGroup* parent, const char* name, const char* script, const ePoint3& p) {
  eProxy* proxy = new eProxy;
  proxy->setName(eString(name));
  proxy->_category = eProxy::OBJECT;
  proxy->_fileName = eString(script);
  eSRP place = eSRP::identity();
  place.position = p;
  proxy->setLocal(place);
  parent->attachChild(proxy, -1);
  return proxy;
}

void addBenchmarkSet(eGroup* scene) {
  eTransform* set = placedTransform("benchmark", scene, ePoint3(0, kCameraR + 400, kGround + 30));
  set->_flags &= ~NF_VISIBLE;
  const auto box = [](const char* name, eGroup* parent, uint32_t colour, const ePoint3& half) {
    flatBox(name, parent, colour, half)->setCollisionDisabled(true);
  };
  box("medalBody", placedTransform("medal", set, ePoint3(0, 0, 0)), 240 | 200 << 8 | 60 << 16, ePoint3(12, 3, 12));
  eBillboard* billboard = new eBillboard(eString("billboard"), set);
  eSRP at = eSRP::identity();
  at.position = ePoint3(0, 80, 20);
  billboard->setLocal(at);
  box("billboardFace", billboard, 90 | 170 << 8 | 230 << 16, ePoint3(30, 1, 30));
  eTransform* group = placedTransform("group", set, ePoint3(0, 160, 0));
  for (int32_t i = 0; i < 3; ++i)
    box(("groupBox" + std::to_string(i)).c_str(), placedTransform("groupPart", group, ePoint3(0, 0, 25.0f * float(i))),
        200 | uint32_t(60 * i) << 8 | 90 << 16, ePoint3(10, 10, 10));
}

eProxy* placeCheckpoint(eGroup* parent, const char* name, const ePoint3& p, const eQuat& facing,
                        const char* script) {
  eProxy* post = placeObject(parent, name, script, p);
  eSRP at = post->getLocal();
  at.rotation = facing;
  post->setLocal(at);
  return post;
}

void placeHeroStart(eGroup* scene) {
  addBenchmarkSet(scene);
  eProxy* start = new eProxy;
  start->setName(eString("zib01"));
  start->_category = eProxy::HERO;
  eSRP at = eSRP::identity();
  at.position = ePoint3(0, kCameraR, kGround);
  at.rotation = eQuat(0, 0, 1, 0);  // a half turn: the hero faces +Y
  start->setLocal(at);
  scene->attachChild(start, -1);
}

bool writeMenuPicture(const std::string& folder, const char* picture, eBitmap* bitmap) {
  const eRef<eMaterial> material = eMenu::makeMenuMaterial(bitmap);
  return writeArchive(folder, std::string("menu/compiled/") + eMenu::compiledName(picture).c_str() + ".em",
                      material.get());
}

eRef<eBitmap> titlePicture(int32_t width, int32_t height, const uint8_t paper[3], const uint8_t ink[3],
                           const std::vector<TitleLine>& lines) {
  const eRef<eFont> font = builtInFont();
  PalettePicture pic(width, height, paper, ink);
  for (const TitleLine& line : lines) pic.text(*font, line.text.c_str(), width / 2, line.top, line.scale);
  return pic.get();
}

bool writePolishLoadingPictures(const std::string& folder) {
  for (const char* name : kLevelNames) {
    if (std::strcmp(name, "hub") == 0) continue;
    const std::string level = folder + "/levels/" + name + "/";
    std::error_code failed;
    std::filesystem::copy_file(level + "loading.bmp", level + "loading_pl.bmp",
                               std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) {
      std::fprintf(stderr, "%sloading_pl.bmp: %s\n", level.c_str(), failed.message().c_str());
      return false;
    }
  }
  return true;
}

bool writeGameMedia(const std::string& folder) {
  const eRef<eFont> font = builtInFont();
  return font && writeScreens(folder, *font) && writeMenuAndHud(folder) && writeEnergyBarPictures(folder) &&
         writeCameraShake(folder) &&
         writeSounds(folder) && writeMusic(folder) && writeHero(folder) && writeProps(folder) &&
         writeEnemy(folder) && writeFallingCrate(folder) && writeEffects(folder) &&
         writeOrchardExtras(folder) && writeLevels(folder);
}

}  // namespace demo
