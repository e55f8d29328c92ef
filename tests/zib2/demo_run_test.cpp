// The program run as a player starts it, headless under the test display: the
// start-up dialog confirms the stored mode by itself, the game loads its
// first level from the level's pack, and frames are kept as pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/zib2/demo_run_fixture.h"
#include "tests/zib2/stand_in_pack.h"
#include "tools/FlowMedia.h"

namespace {

// One run of 120 frames under a key script that holds no key: every frame
// lasts 1/30 s, so its pictures are the same in every run (under the wall
// clock's frame times the snow's flakes fall anywhere, over the grey corner
// too). The frame log shows the level from the first presented frame on:
// frame 30 is the level's 30th. Any script warning would end it ("-wx").
TEST_F(GameFlowRun, TheFirstLevelShowsTheTurningLitBoxAndEndsCleanly) {
  ASSERT_EQ(runWithKeys("1\n",
                        {"-dialog=accept", "-frames=120", "-shot=" + root + "shot30.tga@30",
                         "-shot=" + root + "shot120.tga", "-shot=" + root + "load.tga@load", "-gd", "-wx"},
                        "out"),
            0)
      << output("out");
  ASSERT_EQ(firstLevelFrame("out"), 1) << output("out");
  // After the legal screens, level 1's loading screen: its night-blue
  // picture from y 78 to 478 with the cream words, under it the bar's frame.
  eRef<eBitmap> loading = shot("load.tga");
  ASSERT_EQ(loading->_width, 800);
  int32_t night = 0, cream = 0, black = 0;
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 800; ++x) {
      const uint32_t p = pixel(loading, x, y);
      const int r = channel(p, 0), g = channel(p, 1), b = channel(p, 2);
      night += std::abs(r - 16) < 8 && std::abs(g - 24) < 8 && std::abs(b - 48) < 8;
      cream += r > 200 && g > 190 && b > 160;
      black += r + g + b == 0;
    }
  EXPECT_GT(night, 800 * 300) << "the picture";
  EXPECT_GT(cream, 2000) << "its words";
  EXPECT_LT(black, 800 * 600 / 2) << "black only around it";
  EXPECT_EQ(loadingPlaceMarks(loading), demo::levelPlace("meadow")) << "the meadow's own picture";
  const std::string text = output("out");
  EXPECT_NE(text.find("hasSteamClient="), std::string::npos) << text;
  // Level 1 from its pack, in the pack's order: the loader finds every file
  // where the pack has it.
  const size_t begin = text.find(".begin."), verify = text.find(".verify.");
  EXPECT_NE(text.find("loading meadow.ar"), std::string::npos) << text;
  EXPECT_NE(begin, std::string::npos) << text;
  EXPECT_LT(begin, verify) << text;
  EXPECT_EQ(text.find("order of files has changed"), std::string::npos) << text;
  // "-wx" is the game's own switch, and the level's scripts warn of nothing.
  EXPECT_EQ(text.find("not recognized"), std::string::npos) << text;
  EXPECT_EQ(text.find("Too many warnings"), std::string::npos) << text;
  // "-gd": the gadget reference page in the player's save folder.
  const std::string reference = root + "data/Zib - Quenby 2/dare.htm";
  EXPECT_NE(text.find("gadget reference: " + reference + "\n"), std::string::npos) << text << output("out.err");
  const std::string page = readTestFile(reference);
  EXPECT_NE(page.find("<A NAME=\"Timer\"></A>Timer</B></P>"), std::string::npos);
  ASSERT_GE(page.size(), 8u);
  EXPECT_EQ(page.substr(page.size() - 8), "</HTML>\n");
  ASSERT_GE(text.size(), 9u);
  EXPECT_EQ(text.substr(text.size() - 9), "the End.\n") << text;

  eRef<eBitmap> first = shot("shot30.tga");
  ASSERT_EQ(first->_width, 800);
  ASSERT_EQ(first->_height, 600);
  const uint32_t corner = pixel(first, 0, 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(channel(corner, k), 127, 2) << std::hex << corner;
  // The centre is the hero's blue body; around it, above the horizon, the
  // box: lit and textured in warm colours, never grey.
  const uint32_t centre = pixel(first, 400, 300);
  EXPECT_GT(channel(centre, 2) - channel(centre, 0), 100) << std::hex << centre;
  int warm = 0;
  for (int32_t y = 100; y < 300; ++y)
    for (int32_t x = 200; x < 600; ++x) warm += channel(pixel(first, x, y), 0) - channel(pixel(first, x, y), 2) > 40;
  EXPECT_GT(warm, 8000);

  eRef<eBitmap> later = shot("shot120.tga");
  ASSERT_EQ(later->_width, 800);
  // The box has turned: its outline and its squares moved.
  int changed = 0;
  for (int32_t y = 200; y < 400; ++y)
    for (int32_t x = 250; x < 550; ++x) changed += pixel(first, x, y) != pixel(later, x, y);
  EXPECT_GT(changed, 500);
}

// The unattended switches alone: no dialog waits, and a relative picture
// name is below the working folder.
TEST_F(GameFlowRun, FramesAndShotRunUnattendedAndKeepThePictureInTheWorkingFolder) {
  ASSERT_EQ(run({"-frames=3", "-shot=x.tga"}, "unattended"), 0) << output("unattended");
  ASSERT_TRUE(std::filesystem::exists(root + "work/x.tga")) << output("unattended");
  eRef<eBitmap> picture = shot("work/x.tga");
  EXPECT_EQ(picture->_width, 800);
  EXPECT_EQ(picture->_height, 600);
}

// Without a display nothing can be shown, not even the fatal-error box: the
// program says why on standard error (as its last words) and fails before
// any window or level.
TEST_F(GameFlowRun, WithoutADisplayTheProgramFailsWithItsReason) {
  const std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  const pid_t pid = start({"-dialog=accept", "-frames=3"}, "nodisplay");
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(finish(pid, "nodisplay"), 1);
  EXPECT_TRUE(endsWith(output("nodisplay.err"), kNoDisplay)) << output("nodisplay.err");
  EXPECT_EQ(output("nodisplay").find("window;"), std::string::npos) << output("nodisplay");
  EXPECT_EQ(output("nodisplay").find("the End."), std::string::npos) << output("nodisplay");
}

// A fatal error shows its box over the game until it is closed; then the
// program ends as before: exit code 1, the text on both streams. The level
// table in the save folder, read before the media folder's, names a level
// without a pack.
TEST_F(GameFlowRun, AFatalErrorShowsItsBoxUntilItIsClosed) {
  ASSERT_TRUE(demo::writeMediaFile(root + "data/Zib - Quenby 2", "levels.ini", demo::argumentFile("+level:\"lost\"\n")));
  const pid_t pid = start({"-dialog=accept"}, "fatal");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window box = awaitFatalBox(display);
  if (!box) kill(pid, SIGKILL);
  ASSERT_NE(box, 0u) << output("fatal") << output("fatal.err");

  // The screenshot, once the box is drawn: dark text and an icon on a light
  // box; kept beside the test's files.
  XWindowAttributes attributes{};
  eRef<eBitmap> picture;
  int dark = 0, light = 0;
  waitUntil(
      [&] {
        if (!XGetWindowAttributes(display, box, &attributes) || attributes.map_state != IsViewable) return false;
        XImage* image = XGetImage(display, box, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                  AllPlanes, ZPixmap);
        if (!image) return false;
        picture = new eBitmap(attributes.width, attributes.height, eBitmap::RGBA8);
        dark = light = 0;
        for (int y = 0; y < attributes.height; ++y)
          for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            picture->setPixel(x, y, r | g << 8 | b << 16 | 0xFF000000u);
            dark += r + g + b < 200;
            light += r + g + b > 600;
          }
        XDestroyImage(image);
        return dark > 100 && light > attributes.width * attributes.height / 2;
      },
      std::chrono::milliseconds(100));
  EXPECT_EQ(attributes.map_state, IsViewable);
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the program waits for the box";
  ASSERT_NE(picture.get(), nullptr);
  tgaSave((root + "fatal-box.tga").c_str(), picture);
  EXPECT_GT(dark, 100) << root << "fatal-box.tga";
  EXPECT_GT(light, attributes.width * attributes.height / 2) << root << "fatal-box.tga";

  askWindowToClose(display, box);
  XCloseDisplay(display);
  EXPECT_EQ(awaitExitCode(pid), 1) << output("fatal");
  const std::string text = "File not found: lost.PAK\n";
  EXPECT_NE(output("fatal").find("\nError[glutAppMain(196)]: " + text + "because: [2] " + std::strerror(ENOENT)),
            std::string::npos)
      << output("fatal");
  EXPECT_NE(output("fatal.err").find(text), std::string::npos) << output("fatal.err");
}


TEST_F(GameFlowKeys, EscapeOpensTheMenuAndExitWithYesEndsTheProgram) {
  // Escape opens the pause menu (options, exit); down to exit, enter; up from
  // "no" to "yes", enter.
  const std::string keys = "5 1\n6\n40 208\n41\n44 28\n45\n60 200\n61\n64 28\n65\n";
  ASSERT_EQ(runWithKeys(keys, {"-dialog=accept", "-frames=400", "-shot=" + root + "menu.tga@30"}, "menu"), 0)
      << output("menu");
  const std::string text = output("menu");
  ASSERT_GE(text.size(), 9u);
  EXPECT_EQ(text.substr(text.size() - 9), "the End.\n") << text << output("menu.err");
  EXPECT_FALSE(std::filesystem::exists(saveFolder() + "remote/Zib2.SG")) << "level 1 is never saved";

  eRef<eBitmap> menu = shot("menu.tga");
  ASSERT_EQ(menu->_width, 800);
  // The item column: light glyph pixels of "Options" and "Exit" at the left.
  int lit = 0;
  for (int32_t y = 240; y < 310; ++y)
    for (int32_t x = 45; x < 160; ++x) lit += brightness(pixel(menu, x, y)) > 600;
  EXPECT_GT(lit, 150);
  // The darker bands above and below the page.
  for (const int32_t y : {40, 520}) EXPECT_LT(brightness(pixel(menu, 200, y)), 60) << y;
  // Between them the backdrop, not the scene's grey.
  EXPECT_NE(pixel(menu, 400, 400), pixel(menu, 0, 599));
}

TEST_F(GameFlowKeys, ThePauseMenuCoversTheWholeWindowAtEveryMode) {
  const struct {
    int32_t width, height;
    bool fullScreen;
  } modes[] = {{800, 600, false}, {1024, 768, true}};
  for (const auto& m : modes) {
    const std::string name = "cover" + std::to_string(m.width);
    std::ofstream(root + "settings/Zib2.conf") << "languageID=en\nresolutionWidth=" << m.width
                                               << "\nresolutionHeight=" << m.height
                                               << "\nresolutionFullscreen=" << m.fullScreen << "\n";
    // Escape at frame 5; the backdrop has faded in by frame 30.
    ASSERT_EQ(runWithKeys("5 1\n6\n", {"-dialog=accept", "-frames=30", "-shot=" + root + name + ".tga"}, name), 0)
        << output(name);
    eRef<eBitmap> menu = shot(name + ".tga");
    ASSERT_EQ(menu->_width, m.width);
    ASSERT_EQ(menu->_height, m.height);
    // Below the page the lower band, down to the last row: none of the
    // scene's grey in the window's bottom fifteenth.
    int32_t lit = 0;
    for (int32_t y = m.height * 14 / 15; y < m.height; ++y)
      for (int32_t x = 0; x < m.width; ++x) lit += brightness(pixel(menu, x, y)) > 60;
    EXPECT_EQ(lit, 0) << m.width << " x " << m.height;
  }
}

TEST_F(GameFlowKeys, TheLevelKeyLoadsLevelTwoWhichIsSavedOnTheWayOut) {
  ASSERT_EQ(runWithKeys("10 50\n11\n", {"-dialog=accept", "-frames=40"}, "key"), 0) << output("key");
  const std::string text = output("key");
  const size_t first = text.find("loading meadow.ar"), second = text.find("loading orchard.ar");
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_EQ(text.find("order of files has changed"), std::string::npos) << text;

  // The saved progress, read back with the game's record reader.
  const std::string saved = readTestFile(saveFolder() + "remote/Zib2.SG");
  eSaveGame record;
  ASSERT_LE(saved.size(), size_t(eSaveGame::kCapacity));
  std::memcpy(record.data(), saved.data(), saved.size());
  ASSERT_TRUE(record.beginLoad(int32_t(saved.size())));
  ASSERT_TRUE(demo::writeMediaFile(root, "levels.ini", demo::argumentFile(kCourseTable)));
  ASSERT_TRUE(demo::writeMediaFile(root, "items.ini", demo::argumentFile("; none\n")));
  eLevelList progress;
  progress.loadIniFiles();
  ASSERT_EQ(progress.levelCount(), 2);
  ASSERT_TRUE(progress.serialize(record));
  record.endLoad();
  EXPECT_TRUE(progress.level(1)->_accessible);
}

// The first level played with the scripted pad: under the script every frame
// lasts 1/30 s and logs the hero's position, so distances are exact.
class HeroDemoRun : public GameFlowKeys {
 protected:
  // The course with its finish at the place given: its scene from the
  // course's writer, packed with the game's media into the player's save
  // folder. A stand-in finish comes early: the whole courses, a minute or
  // more each, are played by the course runs.
  void useStandIn(const char* level, const demo::FinishPlace& finish) {
    const std::string folder = root + "stand-in/";
    ASSERT_TRUE(demo::writeCourseScene(folder, level, &finish));
    const std::vector<PackItem> items =
        standInItems(readTestFile(std::string(ZIB2_CONTENT) + level + ".order"), folder, ZIB2_MEDIA);
    ASSERT_FALSE(items.empty());
    ASSERT_TRUE(demo::writeMediaFile(saveFolder(), (std::string(level) + ".PAK").c_str(),
                                     buildPack(level, {}, {PackSection{"en", items}})));
  }
  static constexpr float kStandInFinishX = 7800, kStandInFinishY = 1400;
  // The hero's logged positions by presented frame (index 0 unused).
  std::vector<ePoint3> heroTrack(const std::string& name) {
    std::vector<ePoint3> track(1);
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      int frame = 0;
      float x = 0, y = 0, z = 0;
      if (std::sscanf(line.c_str(), "frame %d hero %f %f %f", &frame, &x, &y, &z) != 4) continue;
      EXPECT_EQ(frame, int(track.size())) << line;
      track.emplace_back(x, y, z);
    }
    return track;
  }
  // The game's medal counter by presented frame (index 0 unused).
  std::vector<int> medalCounts(const std::string& name) {
    std::vector<int> counts(1);
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      int frame = 0, medals = 0;
      float x = 0, y = 0, z = 0;
      if (std::sscanf(line.c_str(), "frame %d hero %f %f %f medals %d", &frame, &x, &y, &z, &medals) == 5)
        counts.push_back(medals);
    }
    return counts;
  }
  // The hero's energy by presented frame (index 0 unused).
  std::vector<int> energyLevels(const std::string& name) {
    std::vector<int> levels(1);
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(" energy ");
      int energy = 0;
      if (line.starts_with("frame ") && at != std::string::npos && std::sscanf(line.c_str() + at, " energy %d", &energy) == 1)
        levels.push_back(energy);
    }
    return levels;
  }
  // The ball's logged positions by presented frame (index 0 unused).
  std::vector<ePoint3> ballTrack(const std::string& name) {
    std::vector<ePoint3> track(1);
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(" ball ");
      float x = 0, y = 0, z = 0;
      if (line.starts_with("frame ") && at != std::string::npos &&
          std::sscanf(line.c_str() + at, " ball %f %f %f", &x, &y, &z) == 3)
        track.emplace_back(x, y, z);
    }
    return track;
  }
  // The pushable crate's logged positions by presented frame (index 0 unused,
  // frames without one NaN).
  std::vector<ePoint3> pushableTrack(const std::string& name) {
    return keyed<ePoint3>(name, " pushable ", [](const char* at, ePoint3& p) {
      return std::sscanf(at, " pushable %f %f %f", &p.x, &p.y, &p.z) == 3;
    }, ePoint3(NAN, NAN, NAN));
  }
  // The hero's innermost state by presented frame (index 0 unused).
  std::vector<std::string> heroStates(const std::string& name) {
    return keyed<std::string>(name, " state ", [](const char* at, std::string& state) {
      char word[32] = {};
      if (std::sscanf(at, " state %31s", word) != 1) return false;
      state = word;
      return true;
    }, "");
  }
  // A record of each frame line read by parse after its key.
  template <class T, class Parse>
  std::vector<T> keyed(const std::string& name, const char* key, Parse parse, const T& none) {
    std::vector<T> values(1, none);
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      if (!line.starts_with("frame ")) continue;
      const size_t at = line.find(key);
      T value = none;
      if (at == std::string::npos || !parse(line.c_str() + at, value)) value = none;
      values.push_back(value);
    }
    return values;
  }
  // Blue ahead of red and green: the hero's body.
  static bool heroColour(uint32_t c) { return channel(c, 2) - std::max(channel(c, 0), channel(c, 1)) > 100; }
};

TEST_F(HeroDemoRun, TheStickWalksTheHeroFifteenAFrameUnderTheFollowCamera) {
  // Forward from frame 1 to 30, then released.
  ASSERT_EQ(runWithKeys("1 pad 0 1000 0\n31 pad 0 0 0\n",
                        {"-dialog=accept", "-frames=40", "-shot=" + root + "walking.tga@20"}, "walk"),
            0)
      << output("walk");
  const std::vector<ePoint3> track = heroTrack("walk");
  ASSERT_EQ(track.size(), 41u) << output("walk");
  EXPECT_NEAR(track[31].y - track[1].y, 450, 1);
  EXPECT_NEAR(track[31].x, track[1].x, 1);
  EXPECT_EQ(track[31].z, track[1].z);
  // Stopped when the stick is let go.
  EXPECT_NEAR(track[40].y, track[31].y, 0.01);
  EXPECT_EQ(output("walk").find("Error"), std::string::npos) << output("walk");

  // The camera kept behind it: the hero at the window's centre.
  eRef<eBitmap> walking = shot("walking.tga");
  ASSERT_EQ(walking->_width, 800);
  EXPECT_TRUE(heroColour(pixel(walking, 400, 300))) << std::hex << pixel(walking, 400, 300);
  // Nobody tried to steer the camera: its red steering icon (240, 70, 60),
  // above the centre, is faded out (the checkpoint's post, 220, 40, 40, shows
  // there far ahead).
  int red = 0;
  for (int32_t y = 20; y < 110; ++y)
    for (int32_t x = 330; x < 430; ++x) {
      const uint32_t c = pixel(walking, x, y);
      red += std::abs(channel(c, 0) - 240) <= 12 && std::abs(channel(c, 1) - 70) <= 25 &&
             std::abs(channel(c, 2) - 60) <= 25;
    }
  EXPECT_EQ(red, 0);
}

// Degrees between the hero's step into frame f and the direction d. Walking
// at its fixed speed on open floor the hero steps straight along its
// heading: the step's direction is the heading.
float stepAngle(const std::vector<ePoint3>& track, size_t f, const ePoint3& d) {
  const ePoint3 step = track[f] - track[f - 1];
  return float(std::acos(dot(step, d) / (step.length() * d.length())) * 180 / M_PI);
}

// Forward along +y on the meadow's open floor for 20 frames, then the stick
// pulled straight back: the hero turns 70 % of the way round in the first
// frame and 70 % of the rest in the next, faces the new way within 10
// degrees from the third and never goes further the old way. The follow
// camera, panning after the turn's sideways step, leaves "back" 1.7 degrees
// off -y.
TEST_F(HeroDemoRun, AStickPulledStraightBackTurnsTheHeroRound) {
  ASSERT_EQ(runWithKeys("1 pad 0 1000 0\n21 pad 0 -1000 0\n", {"-dialog=accept", "-frames=40"}, "reversal"), 0)
      << output("reversal");
  const std::vector<ePoint3> track = heroTrack("reversal");
  ASSERT_EQ(track.size(), 41u) << output("reversal");
  EXPECT_NEAR(track[21].y - track[1].y, 300, 1);
  const ePoint3 back(0, -1, 0);
  EXPECT_NEAR(stepAngle(track, 22, back), 54, 0.1);
  EXPECT_NEAR(stepAngle(track, 23, back), 16.0, 0.1);
  // The first frame within 10 degrees of the new way, and how far the hero
  // went on the old way before it.
  size_t turned = 22;
  float further = 0;
  for (; turned < track.size() && stepAngle(track, turned, back) >= 10; ++turned)
    further = std::max(further, track[turned].y - track[21].y);
  EXPECT_EQ(turned, 24u);
  EXPECT_LT(further, 30);
  for (size_t f = 22; f < track.size(); ++f) {
    SCOPED_TRACE(f);
    EXPECT_LE(track[f].y, track[21].y);
    EXPECT_EQ(track[f].z, -70);
    if (f >= turned) {
      EXPECT_LT(stepAngle(track, f, back), 10);
    }
  }
  EXPECT_NEAR(stepAngle(track, 40, back), 1.7, 0.1);
  EXPECT_EQ(output("reversal").find("Error"), std::string::npos) << output("reversal");
}

// The course: the platform ahead (front edge y 800, 60 high over the floor at
// z -70), the gap y 1100 to 1250 beyond it, the upper floor at the
// platform's height with the checkpoint at y 1400 and ten medals in a row
// from y 1450, 40 apart, then a second gap from y 1950.
TEST_F(HeroDemoRun, TheHeroJumpsOntoThePlatformOverTheGapAndCollectsTheMedals) {
  // Forward throughout; the jump button in frames 38 and 62.
  ASSERT_EQ(runWithKeys("1 pad 0 1000 0\n38 pad 0 1000 1\n39 pad 0 1000 0\n62 pad 0 1000 1\n63 pad 0 1000 0\n"
                        "115 pad 0 0 0\n",
                        {"-dialog=accept", "-frames=120", "-shot=" + root + "landed.tga@84",
                         "-shot=" + root + "medals.tga@112"},
                        "course"),
            0)
      << output("course");
  const std::vector<ePoint3> track = heroTrack("course");
  ASSERT_EQ(track.size(), 121u) << output("course");
  // A jump rises 100 in 10 frames at the walking speed; the first lands
  // on the platform in its 17th frame, 60 above the take-off; the second,
  // over the gap, touches the checkpoint on its way down.
  const struct {
    int takeOff, landing;
    float ground, landedY;
  } jumps[] = {{38, 55, -70, 970}, {62, 82, -10, 1371.5f}};
  for (const auto& j : jumps) {
    SCOPED_TRACE(j.takeOff);
    EXPECT_EQ(track[j.takeOff].z, j.ground);
    EXPECT_EQ(track[j.takeOff + 1].z, j.ground + 19);
    EXPECT_EQ(track[j.takeOff + 10].z, j.ground + 100);
    EXPECT_GT(track[j.landing - 1].z, -10);
    EXPECT_EQ(track[j.landing].z, -10);
    EXPECT_NEAR(track[j.landing].y, j.landedY, 1);
  }
  // Over the gap and on through the medals, each touched one counted at
  // once; it stands where the stick was let go.
  const std::vector<int> counts = medalCounts("course");
  ASSERT_EQ(counts.size(), 121u);
  EXPECT_EQ(counts[84], 0);
  EXPECT_EQ(counts[85], 1);
  EXPECT_EQ(counts[109], 9);
  EXPECT_EQ(counts[110], 10);
  EXPECT_EQ(counts[120], 10);
  EXPECT_EQ(track[120].z, -10);
  EXPECT_EQ(track[120].y, track[115].y);

  eRef<eBitmap> landed = shot("landed.tga"), medals = shot("medals.tga");
  ASSERT_EQ(landed->_width, 800);
  ASSERT_EQ(medals->_width, 800);
  EXPECT_TRUE(heroColour(pixel(landed, 400, 300))) << std::hex << pixel(landed, 400, 300);
  // The HUD's medal counter: its yellow digits lit beside the medal icon
  // once medals were taken, not before.
  const auto digits = [](const eBitmap* b) {
    int lit = 0;
    for (int32_t y = 385; y < 415; ++y)
      for (int32_t x = 125; x < 160; ++x) {
        const uint32_t c = pixel(b, x, y);
        lit += channel(c, 0) > 180 && channel(c, 1) > 180 && channel(c, 2) < 120;
      }
    return lit;
  };
  EXPECT_EQ(digits(landed), 0);
  EXPECT_GT(digits(medals), 60);
}

// Walking off the platform's far edge before any checkpoint: the hero falls
// into the void, and the fall restarts it at the start, the camera behind it
// again.
TEST_F(HeroDemoRun, AFallIntoTheVoidRestartsAtTheStartOnce) {
  ASSERT_EQ(runWithKeys("1 pad 0 1000 0\n38 pad 0 1000 1\n39 pad 0 1000 0\n70 pad 0 0 0\n",
                        {"-dialog=accept", "-frames=120", "-shot=" + root + "restarted.tga@112"}, "void"),
            0)
      << output("void");
  const std::vector<ePoint3> track = heroTrack("void");
  ASSERT_EQ(track.size(), 121u) << output("void");
  // Off the edge in frame 65, then down; back at the start in frame 109,
  // and only once.
  EXPECT_EQ(track[64].z, -10);
  EXPECT_LT(track[65].z, -10);
  EXPECT_LT(track[108].z, -1900);
  int restarts = 0;
  for (size_t f = 2; f < track.size(); ++f) restarts += track[f].y < track[f - 1].y - 100;
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(track[109].x, 0);
  EXPECT_EQ(track[109].y, 160);
  EXPECT_EQ(track[109].z, -70);
  EXPECT_EQ(track[120].y, 160);

  eRef<eBitmap> restarted = shot("restarted.tga");
  ASSERT_EQ(restarted->_width, 800);
  EXPECT_TRUE(heroColour(pixel(restarted, 400, 300))) << std::hex << pixel(restarted, 400, 300);
}

// The pad rows both long runs share: over the gaps, into the pool, two
// strokes, out onto the far floor, the ball taken and thrown, on to the step.
constexpr const char* kThroughThePoolToTheStep =
    "1 pad 0 1000 0\n38 pad 0 1000 1\n39 pad 0 1000 0\n62 pad 0 1000 1\n63 pad 0 1000 0\n"
    "135 pad 0 1000 4\n136 pad 0 1000 0\n150 pad 0 1000 4\n151 pad 0 1000 0\n"
    "163 pad 0 1000 1\n164 pad 0 1000 0\n186 pad 0 0 0\n188 pad 0 0 8\n189 pad 0 0 0\n"
    "195 pad 0 0 8\n196 pad 0 0 0\n225 pad 0 1000 0\n";

// Past the checkpoint and the medals the hero walks off the edge into the
// pool (y 1950 to 2350, its water 30 below the floor): it swims where it
// entered until a stroke (the third pad button) pushes it on, and jumps out
// onto the far floor. There it walks into the ball lying on the course at
// y 2600, takes it and throws it (the fourth pad button) at the target post
// at (-70, 2880) beside the course, walks on through the thorn hedge
// (y 2620 to 2635), which hurts, and the heart (y 2670), which heals, up the
// 20 step (from y 2700) and into the second gap (from y 2900), and the fall
// restarts it at the
// checkpoint, facing on along the course, the medals it took still counted
// and the ball back in its place.
TEST_F(HeroDemoRun, BeyondTheMedalsTheHeroSwimsThrowsTheBallAndFallsBackToTheCheckpoint) {
  ASSERT_EQ(runWithKeys(std::string(kThroughThePoolToTheStep) + "260 pad 0 0 0\n",
                        {"-dialog=accept", "-frames=310", "-shot=" + root + "swimming.tga@145",
                         "-shot=" + root + "high.tga@220", "-shot=" + root + "checkpoint.tga@308"},
                        "pool"),
            0)
      << output("pool");
  const std::vector<ePoint3> track = heroTrack("pool");
  ASSERT_EQ(track.size(), 311u) << output("pool");
  // Off the edge in frame 124; 20 below the water it swims, level.
  EXPECT_EQ(track[123].z, -10);
  EXPECT_EQ(track[124].z, -11);
  EXPECT_EQ(track[129].z, -46);
  for (int f = 130; f <= 163; ++f) EXPECT_EQ(track[f].z, -59) << f;
  // Without a stroke it stays; a stroke moves it 10 in the next frame,
  // less and less after it.
  EXPECT_EQ(track[135].y, track[130].y);
  EXPECT_EQ(track[136].y - track[135].y, 10);
  EXPECT_EQ(track[137].y - track[136].y, 9.5f);
  EXPECT_EQ(track[150].y, 2174.5f);
  EXPECT_EQ(track[151].y - track[150].y, 10);
  EXPECT_EQ(track[163].y, 2265.5f);
  // Out with a jump over the pool's far wall, landing on the far floor.
  EXPECT_GT(track[164].z, -59);
  EXPECT_GT(track[168].z, -10);
  EXPECT_GT(track[168].y, 2310);
  EXPECT_EQ(track[181].z, -10);
  EXPECT_NEAR(track[181].y, 2520.5f, 1);

  // Stopped by the ball (radius 20) that it touches; taken into the hand, 50
  // ahead of the hero and 70 above its feet; thrown, it flies from the hero
  // toward the target's aim point, not straight ahead, and stops on the post.
  const std::vector<ePoint3> ball = ballTrack("pool");
  ASSERT_EQ(ball.size(), 311u) << output("pool");
  EXPECT_EQ(track[184].y, 2555);
  EXPECT_EQ(track[188].y, 2555);
  EXPECT_EQ(ball[188], ePoint3(0, 2600, 10));
  EXPECT_NEAR(ball[190].y - track[190].y, 50, 0.01);
  EXPECT_NEAR(ball[190].z - track[190].z, 70, 0.01);
  EXPECT_EQ(ball[196], ball[190]);
  EXPECT_GT(ball[197].y, ball[196].y);
  const ePoint3 flight = ball[210] - ball[198];
  EXPECT_NEAR(flight.x / flight.y, (-70 - track[196].x) / (2880 - track[196].y), 1e-3);
  EXPECT_GT(ball[204].z, ball[198].z);
  // Within its contact radius (32) of the post's side (6 from its axis).
  EXPECT_LT(std::hypot(ball[224].x + 70, ball[224].y - 2880), 38) << ball[224].x << " " << ball[224].y;
  EXPECT_EQ(ball[224], ball[218]);

  // On at the walking speed past the ball and through the hedge, which
  // takes a quarter of the energy once (the hero is then immortal for a
  // while); the heart, touched (its sphere stops the hero 1.5 short), gives
  // it back.
  const std::vector<int> energy = energyLevels("pool");
  ASSERT_EQ(energy.size(), 311u);
  EXPECT_EQ(energy[227], 100);
  EXPECT_EQ(energy[228], 75);
  EXPECT_EQ(energy[230], 75);
  EXPECT_EQ(energy[231], 100);
  EXPECT_NEAR(track[230].y - track[226].y, 60, 0.01);
  EXPECT_NEAR(track[231].y - track[230].y, 13.5, 0.01);
  // Up the step in one frame without slowing down, and into the gap; back at
  // the checkpoint once.
  EXPECT_NEAR(track[234].y - track[231].y, 45, 0.01);
  EXPECT_EQ(track[234].z, -10);
  EXPECT_EQ(track[235].z, 10);
  EXPECT_GE(track[235].y - track[234].y, 15);
  EXPECT_NEAR(track[248].y - track[235].y, 195, 0.01);
  EXPECT_EQ(track[248].z, 10);
  EXPECT_LT(track[249].z, 10);
  EXPECT_LT(track[290].z, -1500);
  int restarts = 0;
  for (size_t f = 2; f < track.size(); ++f) restarts += track[f].y < track[f - 1].y - 100;
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(track[291].x, 0);
  EXPECT_EQ(track[291].y, 1400);
  EXPECT_EQ(track[291].z, -10);
  EXPECT_EQ(track[310].y, 1400);
  EXPECT_EQ(medalCounts("pool")[310], 10);
  EXPECT_EQ(energy[310], 100);
  EXPECT_EQ(ball[310], ePoint3(0, 2600, 10));

  // Swimming, the hero stands out of the water at the window's centre (its
  // body just below its head there), the water's cyan around it.
  eRef<eBitmap> swimming = shot("swimming.tga");
  ASSERT_EQ(swimming->_width, 800);
  EXPECT_TRUE(heroColour(pixel(swimming, 400, 315))) << std::hex << pixel(swimming, 400, 315);
  const uint32_t water = pixel(swimming, 200, 340);
  EXPECT_LT(channel(water, 0), 80) << std::hex << water;
  EXPECT_GT(channel(water, 1), 150) << std::hex << water;
  EXPECT_GT(channel(water, 2), 150) << std::hex << water;
  // Over the far floor the camera zone's hint brings the camera nearer and
  // higher, looking down at the hero: the far floor's step fills the band
  // above the middle, where, seen from farther back at the pool, the
  // background's grey is.
  eRef<eBitmap> high = shot("high.tga");
  ASSERT_EQ(high->_width, 800);
  EXPECT_TRUE(heroColour(pixel(high, 400, 300))) << std::hex << pixel(high, 400, 300);
  const auto background = [](uint32_t c) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(channel(c, k) - 127) > 2) return false;
    return true;
  };
  for (const int32_t y : {250, 270, 290}) {
    EXPECT_FALSE(background(pixel(high, 100, y))) << y << " " << std::hex << pixel(high, 100, y);
    EXPECT_TRUE(background(pixel(swimming, 100, y))) << y << " " << std::hex << pixel(swimming, 100, y);
  }
  eRef<eBitmap> restarted = shot("checkpoint.tga");
  ASSERT_EQ(restarted->_width, 800);
  EXPECT_TRUE(heroColour(pixel(restarted, 400, 300))) << std::hex << pixel(restarted, 400, 300);
}

// The same course, but at the step's end the hero jumps the second gap
// (y 2900 to 3050), lands on the stage floor, turns east (the stick right
// until the follow camera has swung round, then forward) and walks the path,
// jumping its first gap (x 6450 to 6600). On a stand-in of the meadow whose
// finish lies across the path beyond that gap, at x 7800 (the game's own,
// at x 24600 beyond two more such gaps, is the meadow course's), the hero's
// middle entering the finish zone ends the level with its statistics over
// the frozen level; the enter key takes the page's first item, "Next level":
// the orchard, the hero at its start.
TEST_F(HeroDemoRun, AJumpOverTheSecondGapAndThePathEastReachTheFinishAndItsStatistics) {
  useStandIn("meadow", demo::finishAcrossX(kStandInFinishX, 3050, 3800, -10));
  ASSERT_EQ(runWithKeys(std::string(kThroughThePoolToTheStep) +
                            "246 pad 0 1000 1\n247 pad 0 1000 0\n262 pad 1000 0 0\n305 pad 0 1000 0\n"
                            "700 pad 0 1000 1\n701 pad 0 1000 0\n798 pad 0 0 0\n812 28\n813\n",
                        {"-dialog=accept", "-frames=821"}, "finish"),
            0)
      << output("finish");
  const std::vector<ePoint3> track = heroTrack("finish");
  ASSERT_EQ(track.size(), 822u) << output("finish");
  EXPECT_EQ(track[246].z, 10);
  EXPECT_GT(track[247].z, 10);
  EXPECT_EQ(track[267].z, -10);
  EXPECT_GT(track[267].y, 3050);
  // East along the path at the walking speed, on its floor; over the gap in
  // the air, on beyond it.
  EXPECT_EQ(track[700].z, -10);
  EXPECT_GT(track[701].z, -10);
  EXPECT_EQ(track[720].z, -10);
  EXPECT_GT(track[720].x, track[700].x + 200);
  for (int f = 450; f <= 780; f += 30) {
    SCOPED_TRACE(f);
    EXPECT_NEAR(track[f].x - track[f - 1].x, 15, 0.05);
    EXPECT_EQ(track[f].z, -10);
    EXPECT_GT(track[f].y, 3050);
    EXPECT_LT(track[f].y, 3800);
  }
  // The statistics from the frame after the zone saw the hero cross the
  // finish until the enter key, the hero frozen where it entered, "Next
  // level" chosen; the orchard loads after it.
  const std::map<int, std::string> lines = frames("finish");
  const int shown = firstFrame(lines, " statistics");
  ASSERT_GT(shown, 780) << output("finish");
  EXPECT_LT(shown, 812);
  EXPECT_LT(track[size_t(shown) - 2].x, kStandInFinishX);
  EXPECT_GE(track[size_t(shown) - 1].x, kStandInFinishX);
  for (int f = shown; f <= 813; ++f) {
    SCOPED_TRACE(f);
    EXPECT_NE(lines.at(f).find(" statistics"), std::string::npos) << lines.at(f);
    EXPECT_NE(lines.at(f).find(" selected \"Next level\""), std::string::npos) << lines.at(f);
    EXPECT_EQ(track[f], track[size_t(shown)]);
  }
  const std::string text = output("finish");
  const size_t next = text.find("loading orchard.ar");
  ASSERT_NE(next, std::string::npos) << text;
  EXPECT_LT(text.find("frame 813 "), next);
  EXPECT_EQ(text.find("loading meadow.ar", text.find("loading meadow.ar") + 1), std::string::npos);
  EXPECT_NE(lines.at(814).find(" level orchard"), std::string::npos) << lines.at(814);
  EXPECT_EQ(track[814], ePoint3(0, 160, -70));
  EXPECT_EQ(text.find("Error"), std::string::npos) << text;
}

// The stick pulled back from the meadow's start: the hero walks back over
// the floor to the wall at its back edge (y -560, 720 behind the start) and
// stands against it, its hull (radius 30) touching it, never off the floor.
TEST_F(HeroDemoRun, TheStickPulledBackStopsTheHeroAtTheMeadowsBackWall) {
  ASSERT_EQ(runWithKeys("1 pad 0 -1000 0\n", {"-dialog=accept", "-frames=60"}, "back"), 0) << output("back");
  const std::vector<ePoint3> track = heroTrack("back");
  ASSERT_EQ(track.size(), 61u) << output("back");
  for (size_t f = 1; f < track.size(); ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(track[f].z, -70);
    EXPECT_GE(track[f].y, -530);
  }
  EXPECT_NEAR(track[60].y, -530, 0.5f);
  EXPECT_EQ(track[59].y, track[60].y);
}

// Level 2 pushed through: the hero pushes the crate along the platform, at
// the push's 5 a frame, until its middle enters the finish zone, which shows
// the statistics, as at every level's finish. On a stand-in of the orchard
// whose finish lies 400 beyond the crate's place (the game's own, near the
// platform's far end, a minute's push away, is the orchard course's).
TEST_F(HeroDemoRun, OnLevelTwoThePushedCrateLeadsToTheFinishAndTheStatistics) {
  useStandIn("orchard", demo::finishAt(kStandInFinishY, -10));
  ASSERT_EQ(runWithKeys("3 50\n4\n15 pad 0 1000 0\n", {"-dialog=accept", "-frames=175"}, "orchard"), 0)
      << output("orchard");
  const std::vector<ePoint3> track = heroTrack("orchard");
  const std::vector<std::string> states = heroStates("orchard");
  const std::map<int, std::string> lines = frames("orchard");
  ASSERT_EQ(track.size(), 176u) << output("orchard");
  // Pushing from frame 68 at 929.14 + 5 a frame: frame 162 is the first
  // past the zone's edge, and the zone sees the hero of the frame before.
  EXPECT_EQ(states[68], "Push");
  EXPECT_NEAR(track[161].y, 1399.14, 0.01);
  EXPECT_NEAR(track[162].y, 1404.14, 0.01);
  EXPECT_EQ(firstFrame(lines, " statistics"), 163) << output("orchard");
  EXPECT_NE(lines.at(175).find(" statistics"), std::string::npos) << lines.at(175);
}

// Level 2 (the M key in frame 3; the hero at its start from frame 5): a wall
// 720 behind the start, 80 behind the follow camera's place; the
// floor on along +Y to a 20-degree ramp (y 500 to 664.85) up to a platform
// 60 high, where a crate (80 wide, its near face at y 960) stands at
// y 1000. The hero walks up the ramp, into the crate and pushes it at its
// track's stride (5 a frame) until the stick lets go.
TEST_F(HeroDemoRun, OnLevelTwoTheHeroWalksUpTheRampAndPushesTheCrateAHundred) {
  ASSERT_EQ(runWithKeys("3 50\n4\n15 pad 0 1000 0\n84 pad 0 0 0\n",
                        {"-dialog=accept", "-frames=95", "-shot=" + root + "wall.tga@12"}, "push"),
            0)
      << output("push");
  const std::vector<ePoint3> track = heroTrack("push"), crate = pushableTrack("push");
  const std::vector<std::string> states = heroStates("push");
  ASSERT_EQ(track.size(), 96u) << output("push");
  ASSERT_EQ(crate.size(), 96u);
  ASSERT_EQ(states.size(), 96u);
  EXPECT_TRUE(std::isnan(crate[4].y)) << "level 1 has no pushable";
  EXPECT_EQ(track[5], ePoint3(0, 160, -70));
  EXPECT_EQ(crate[5], ePoint3(0, 1000, -10));

  // Walking, 15 a frame, reaches the ramp's foot in frame 38; on the ramp
  // every frame goes 15 along the slope: 15 cos 20 on and 15 sin 20 up;
  // on the platform, 60 above the floor, from frame 50.
  EXPECT_EQ(track[36].y, 475);
  EXPECT_EQ(track[37].z, -70);
  EXPECT_GT(track[38].z, -70);
  for (int f = 40; f <= 48; ++f) {
    SCOPED_TRACE(f);
    EXPECT_NEAR(track[f].y - track[f - 1].y, 15 * std::cos(20 * M_PI / 180), 0.01);
    EXPECT_NEAR(track[f].z - track[f - 1].z, 15 * std::sin(20 * M_PI / 180), 0.01);
  }
  EXPECT_LT(track[49].z, -10);
  EXPECT_EQ(track[50].z, -10);
  EXPECT_NEAR(track[50].y, 674.14, 0.01);

  // Its hull (radius 30) meets the crate's face in frame 67; the crate
  // grants the push, and the push state moves the hero 5 a frame, the
  // crate ahead of it at an offset that grows by 2 a frame for 10 frames.
  EXPECT_EQ(states[67], "Walk");
  EXPECT_NEAR(track[67].y, 929.14, 0.01);
  for (int f = 68; f <= 84; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(states[f], "Push");
    EXPECT_NEAR(track[f].y - track[f - 1].y, 5, 0.01);
  }
  EXPECT_EQ(crate[68], ePoint3(0, 1000, -10));
  EXPECT_NEAR(crate[70].y - crate[69].y, 7, 0.01);
  EXPECT_NEAR(crate[84].y - crate[83].y, 5, 0.01);
  // The stick let go: the push ends, the hero walks (stands) again, and the
  // crate has gone exactly 100.
  EXPECT_EQ(states[85], "Walk");
  EXPECT_EQ(crate[85].y, 1100);
  for (int f = 85; f <= 95; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(crate[f], ePoint3(0, 1100, -10));
    EXPECT_EQ(track[f], track[84]);
    EXPECT_EQ(states[f], "Walk");
  }
  EXPECT_EQ(output("push").find("Error"), std::string::npos) << output("push");

  // Before the hero moves, its camera behind it: the hero's blue at the
  // window's centre.
  eRef<eBitmap> wall = shot("wall.tga");
  ASSERT_EQ(wall->_width, 800);
  EXPECT_TRUE(heroColour(pixel(wall, 400, 300))) << std::hex << pixel(wall, 400, 300);
}

TEST_F(GameFlowRun, TheLoadTestGoesThroughEveryLevel) {
  useTheGamesTable();
  ASSERT_EQ(run({"-dialog=accept", "-loadtest"}, "loadtest"), 0) << output("loadtest");
  const std::string text = output("loadtest");
  size_t at = 0;
  for (const char* level : demo::kLevelNames) {
    at = text.find(std::string("loading ") + level + ".ar", at);
    EXPECT_NE(at, std::string::npos) << level << "\n" << text;
  }
  EXPECT_EQ(text.find("order of files has changed"), std::string::npos) << text;
}

// The packs are built from the order lists in content/: a load of the loose
// files must still ask for them in that order, or the packs drift from the
// loader.
TEST_F(GameFlowRun, TheCommittedOrderListsAreWhatALoadAsksFor) {
  useTheGamesTable();
  setenv("ZIB2_RECORD_LEVEL_ORDER", "1", 1);
  const int code = run({"-dialog=accept", "-loadtest"}, "record");
  unsetenv("ZIB2_RECORD_LEVEL_ORDER");
  ASSERT_EQ(code, 0) << output("record");
  for (const char* level : demo::kLevelNames)
    for (const char* list : {".order", ".en.order"}) {
      // The speech lines' list in the run's language, for a level that speaks.
      const std::string name = std::string(level) + list;
      if (std::string(list) != ".order" && !std::filesystem::exists(std::string(ZIB2_CONTENT) + name)) continue;
      EXPECT_EQ(readTestFile(root + "data/Zib - Quenby 2/" + name), readTestFile(std::string(ZIB2_CONTENT) + name))
          << "record the list again: ZIB2_RECORD_LEVEL_ORDER=1 zib2 -loadtest, then copy " << name << " to content/";
    }
}

// The render benchmark on a fresh player's folders: the hub's set shown and
// copied for thirty frames, then each level's through the load test; both
// runs end normally. The set's light blue billboard stands before the hero
// with its copy beside it (each some 400 pixels of the 800 x 600 window);
// without the switch it stays hidden.
TEST_F(GameFlowRun, TheBenchmarkFindsItsSetInEveryLevel) {
  useTheGamesTable();
  ASSERT_EQ(run({"-dialog=accept", "-frames=30", "-benchmark", "-shot=" + root + "hub.tga"}, "hub"), 0)
      << output("hub") << output("hub.err");
  EXPECT_NE(output("hub").find("the End.\n"), std::string::npos) << output("hub");
  const auto billboardPixels = [](const eBitmap* picture) {
    int32_t n = 0;
    for (int32_t y = 0; y < picture->_height; ++y)
      for (int32_t x = 0; x < picture->_width; ++x) {
        const uint32_t c = pixel(picture, x, y);
        n += std::abs(channel(c, 0) - 90) < 16 && std::abs(channel(c, 1) - 170) < 16 && std::abs(channel(c, 2) - 230) < 16;
      }
    return n;
  };
  eRef<eBitmap> shown = shot("hub.tga");
  EXPECT_GT(billboardPixels(shown.get()), 600) << root << "hub.tga";
  ASSERT_EQ(run({"-dialog=accept", "-frames=30", "-shot=" + root + "plain.tga"}, "plain"), 0) << output("plain");
  eRef<eBitmap> hidden = shot("plain.tga");
  EXPECT_EQ(billboardPixels(hidden.get()), 0) << root << "plain.tga";
  ASSERT_EQ(run({"-dialog=accept", "-loadtest", "-benchmark=2"}, "levels"), 0)
      << output("levels") << output("levels.err");
  size_t at = 0;
  for (const char* level : demo::kLevelNames) {
    at = output("levels").find(std::string("loading ") + level + ".ar", at);
    EXPECT_NE(at, std::string::npos) << level << "\n" << output("levels");
  }
}

// A second start where no box can show (no display): standard error says
// why, before any dialog or window.
TEST_F(GameFlowRun, ASecondProgramEndsWithoutAWindowWhileTheFirstRuns) {
  const pid_t first = start({"-dialog=accept", "-frames=100000"}, "first");
  // The first takes the single-instance lock as it starts, before its
  // dialog, and then writes its process number into the lock's file.
  const std::string lock = root + "run/Zib - Quenby 2.lock";
  ASSERT_TRUE(waitUntil([&] { return readTestFile(lock) == std::to_string(first) + "\n"; },
                        std::chrono::milliseconds(50)))
      << output("first");
  pointAtTheScreenCentre();

  const std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  const pid_t second = start({}, "second");
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(finish(second, "second"), 1);
  EXPECT_TRUE(endsWith(output("second.err"), "Zib - Quenby 2 is already running (process " + std::to_string(first) +
                                                 " holds " + lock + "); this start ends.\n"))
      << output("second.err");
  EXPECT_EQ(output("second").find("window;"), std::string::npos) << output("second");
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
}

}  // namespace
