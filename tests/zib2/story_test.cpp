// The snow level's story, played by the program under scripted keys and pad
// and read back from the frame log and from screenshots: the snowman's lines
// typed letter by letter, his question and what each answer starts (the
// timed task with its countdown and counter, or the demo movie that the
// skip buttons end only after its first three seconds), the finish line's
// level changer, the crystals of a refused task, and a line in each of the
// six languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/zib2/demo_run_fixture.h"
#include "tests/zib2/stand_in_pack.h"
#include "tools/FlowMedia.h"
#include "tools/StoryMedia.h"

namespace {

// What one frame's log says of the story.
struct StoryFrame {
  std::string state;      // the snowman's innermost state
  bool cinema = false;
  std::string text;       // the writer's first line
  int shown = -1, glyphs = -1;  // its glyphs at full opacity, of all
  int ask = -1;           // the box's selection while it is up
  std::string timer;      // the countdown, while it shows
  int counter = -1;       // the crystals counted, while they show
  int meter = -1;         // the crystal meter's value, while it shows
  int icon = 0;           // the plain writer's icon, while it shows
  std::string movie;      // "skipped" or "ended" in the frame a movie played
  float heroY = 0;
};

StoryFrame parseFrame(const std::string& line) {
  StoryFrame f;
  const auto word = [&](const char* key) {
    const size_t at = line.find(key);
    if (at == std::string::npos) return std::string();
    const size_t from = at + std::strlen(key), to = line.find(' ', from);
    return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
  };
  f.state = word(" story ");
  f.cinema = line.find(" cinema") != std::string::npos;
  if (const size_t at = line.find(" line \""); at != std::string::npos) {
    const size_t end = line.find("\" ", at + 7);
    f.text = line.substr(at + 7, end - at - 7);
    std::sscanf(line.c_str() + end + 2, "%d/%d", &f.shown, &f.glyphs);
  }
  if (const std::string a = word(" ask "); !a.empty()) f.ask = std::stoi(a);
  f.timer = word(" timer ");
  if (const std::string c = word(" counter "); !c.empty()) f.counter = std::stoi(c);
  if (const std::string m = word(" meter "); !m.empty()) f.meter = std::stoi(m);
  if (const std::string i = word(" icon "); !i.empty()) f.icon = std::stoi(i);
  f.movie = word(" movie ");
  std::sscanf(line.c_str(), "frame %*d hero %*f %f", &f.heroY);
  return f;
}

// The level table in the player's save folder, read before the media
// folder's: the meadow first, then the snow level, whose finish leads on to the orchard. The
// level key (M), held in frame 3 alone, goes on to the snow level: a key
// still held when a level begins would take the player on once more.
constexpr const char* kToSnow = "3 50\n4\n";
// The story's frames under that script: the box is up and open at
// kAnswer; two frames of the first line being typed and the glyphs shown
// then; a frame in which the whole first line shows in every language.
constexpr int kAnswer = 230;
constexpr int kEarly = 40, kEarlyShown = 12, kLate = 60, kLateShown = 23;
constexpr int kLineShown = 72;
// The hero walks from the start, stops short of the third crystal's row
// and walks on to the finish once the countdown has run out.
constexpr int kWalk = 235, kStop = 291, kWalkOn = 600;
// The frames in which the hero reaches the two crystals on its way.
constexpr int kFirstCrystal = 262, kSecondCrystal = 282;
// A frame of the task after both, the snowman out of sight behind.
constexpr int kTaskShown = kAnswer + 120;
// The frames from the start of the task's instruction, and of the last
// line, to their end: typed a letter a frame, the writer's pause after it.
constexpr int kInstructionRead = 39, kLastLineRead = 28;
// Then the band slides out, its 90 degrees at the cinema mode's 3 a tick:
// drawn (the lower curtain's top 32 of 480 units show even when out) until
// the last of those ticks turns it off.
constexpr int kSlideOut = 90 / 3;
// The first frame without the instruction's band, the task having begun the
// frame after the answer.
constexpr int kBandGone = kAnswer + 1 + kInstructionRead + kSlideOut;
// The runs that reach the finish play the level's stand-in, whose finish
// line lies across the straight way from the start, this far north of it
// on the field's floor. The course's own finish lies far east beyond the
// flying helmet, further than a run of the sanitized program reaches in
// its time (the course runs play it in the optimised build).
constexpr float kStandInFinishY = 2000, kFloor = -70;
// The hero crosses that finish line: the statistics open, and Enter on
// their first item (next level) once they take keys leads on. The stick
// lets go before they open: held, it would move the selection.
constexpr int kStatistics = 668, kNextLevel = kStatistics + 16;
constexpr int kYesFrames = 700, kNoFrames = 250;
// The refused task's run: "Play again" chosen from the statistics here.
constexpr int kReplay = 420;
// The writer's band in the window: from the top of its first line.
constexpr int32_t kBandTop = 530;

class StoryRun : public GameFlowKeys {
 protected:
  void SetUp() override {
    GameFlowKeys::SetUp();
    ASSERT_TRUE(demo::writeMediaFile(saveFolder(), "levels.ini",
                                     demo::argumentFile("+level:\"meadow\"\n+level:\"snow\"\n+level:\"orchard\"\n")));
  }
  void speak(const char* language) {
    std::ofstream(root + "settings/Zib2.conf") << "languageID=" << language
                                               << "\nresolutionWidth=800\nresolutionHeight=600\nresolutionFullscreen=0\n";
  }
  // The frames of the run's log by number, from the first in the snow level.
  std::map<int, StoryFrame> storyLog(const std::string& name) {
    std::map<int, StoryFrame> frames;
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      int frame = 0;
      if (std::sscanf(line.c_str(), "frame %d ", &frame) == 1 && line.find(" story ") != std::string::npos)
        frames[frame] = parseFrame(line);
    }
    return frames;
  }
  // The snow level's stand-in in the player's save folder, which the game
  // reads before its own media: the level as the game writes it but for
  // its finish, across the straight way kStandInFinishY north of the start.
  // Its pack holds the game's files of the level in the order of the game's
  // list of them (the English section's), the scene the stand-in's; built
  // once a process.
  void useStandIn() {
    static std::vector<uint8_t> pack;
    if (pack.empty()) ASSERT_TRUE(packStandIn(pack));
    ASSERT_TRUE(demo::writeMediaFile(saveFolder(), "snow.PAK", pack));
  }
  bool packStandIn(std::vector<uint8_t>& pack) {
    const std::string folder = root + "stand-in/";
    const demo::FinishPlace finish = demo::finishAt(kStandInFinishY, kFloor);
    if (!demo::writeSnowScene(folder, &finish)) return false;
    const auto items = [&](const char* list) {
      return standInItems(readTestFile(std::string(ZIB2_CONTENT) + list), folder, ZIB2_MEDIA);
    };
    const std::vector<PackItem> files = items("snow.order"), speech = items("snow.en.order");
    if (files.empty() || speech.empty()) return false;
    pack = buildPack("snow", {}, {PackSection{"en", files, speech}});
    return true;
  }
  // The first frame in the state, or 0.
  static int firstIn(const std::map<int, StoryFrame>& frames, const std::string& state) {
    for (const auto& [n, f] : frames)
      if (f.state == state) return n;
    return 0;
  }
};

// Bright pixels of the writer's band, on the lower curtain (its lines at
// 430 and 460 of the 640 x 480 overlay, in an 800 x 600 window): the
// glyphs drawn.
int writtenPixels(const eBitmap* shot) {
  int n = 0;
  for (int32_t y = kBandTop; y < 600; ++y)
    for (int32_t x = 0; x < 800; ++x) n += brightness(pixel(shot, x, y)) > 600;
  return n;
}

// A rectangle of the 800 x 600 window, its last column and row inside.
struct Box {
  int32_t left = 0, top = 0, right = -1, bottom = -1;
  bool overlaps(const Box& o) const { return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom; }
  void add(int32_t x, int32_t y) {
    if (right < left) *this = {x, y, x, y};
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  }
};
// A place of the 640 x 480 overlay, in the window.
Box overlayBox(float left, float top, float right, float bottom) {
  return {int32_t(left * 1.25f), int32_t(top * 1.25f), int32_t(right * 1.25f) - 1, int32_t(bottom * 1.25f) - 1};
}

// The task's countdown, counter and meter on a screenshot, top to bottom:
// the rows right of x 560 (clear of the crystals on the field) above the
// horizon with pixels of
// their colours (white text and frame, the meter's ice-blue band, its pale
// blue icon) over the blue sky, in groups apart by more than a glyph's gap.
std::vector<Box> taskParts(const eBitmap* shot) {
  const auto drawn = [](uint32_t c) {
    const int r = channel(c, 0), g = channel(c, 1), b = channel(c, 2);
    const bool white = r > 200 && g > 200 && b > 200 && std::max({r, g, b}) - std::min({r, g, b}) < 25;
    const bool band = r >= 110 && r <= 195 && g >= 190 && g <= 210 && b >= 240;
    const bool icon = g - r >= 35 && b - g >= 15 && r >= 130;
    return white || band || icon;
  };
  std::vector<Box> parts;
  int32_t last = -100;
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 560; x < 800; ++x) {
      if (!drawn(pixel(shot, x, y))) continue;
      if (y - last > 6) parts.emplace_back();
      parts.back().add(x, y);
      last = y;
    }
  return parts;
}

// The first and last rows of the black curtain band at the top (from row 0)
// or at the bottom (up from the last row) of a screenshot.
Box curtain(const eBitmap* shot, bool top) {
  Box band;
  for (int32_t k = 0; k < 600; ++k) {
    const int32_t y = top ? k : 599 - k;
    if (brightness(pixel(shot, 400, y)) > 30 || brightness(pixel(shot, 5, y)) > 30) break;
    band.add(0, y);
    band.add(799, y);
  }
  return band;
}

// The spoken first line in each language, as the writer lays it out, with
// its glyphs (letters and marks, no spaces).
struct FirstLine {
  const char* language;
  const char* text;
  int glyphs;
};
constexpr FirstLine kFirstLines[6] = {
    {"en", "Brrr! Welcome to the snowfield!", 27},  {"pl", "Brrr! Witaj na śnieżnej równinie!", 29},
    {"fr", "Brrr ! Bienvenue dans la plaine !", 27}, {"de", "Brrr! Willkommen im Schneefeld!", 28},
    {"it", "Brrr! Benvenuto nella piana!", 25},      {"es", "¡Brrr! ¡Bienvenido a la llanura!", 28},
};

// Yes: in English, the snowman's lines typed letter by letter in cinema
// mode; Enter on the box's first answer starts the task: the instruction,
// the countdown and the counter. The hero walks on through the two
// crystals on its way, stops, and the countdown runs out; then it walks on
// to the finish (the level's stand-in's), whose level changer loads the
// orchard.
TEST_F(StoryRun, YesStartsTheTimedTaskAfterTheLinesTypedLetterByLetter) {
  useStandIn();
  const std::string keys = std::string(kToSnow) + std::to_string(kAnswer) + " 28\n" + std::to_string(kAnswer + 2) +
                           "\n" + std::to_string(kWalk) + " pad 0 1000 0\n" + std::to_string(kStop) +
                           " pad 0 0 0\n" + std::to_string(kWalkOn) + " pad 0 1000 0\n" +
                           std::to_string(kStatistics - 1) + " pad 0 0 0\n" + std::to_string(kNextLevel) + " 28\n" +
                           std::to_string(kNextLevel + 1) + "\n";
  ASSERT_EQ(runWithKeys(keys,
                        {"-dialog=accept", "-frames=" + std::to_string(kYesFrames),
                         "-shot=" + root + "early.tga@" + std::to_string(kEarly),
                         "-shot=" + root + "late.tga@" + std::to_string(kLate),
                         "-shot=" + root + "task.tga@" + std::to_string(kAnswer + 20),
                         "-shot=" + root + "walk.tga@" + std::to_string(kTaskShown),
                         "-shot=" + root + "sliding.tga@" + std::to_string(kBandGone - 1),
                         "-shot=" + root + "gone.tga@" + std::to_string(kBandGone)},
                        "yes"),
            0)
      << output("yes");
  const std::map<int, StoryFrame> frames = storyLog("yes");
  ASSERT_FALSE(frames.empty()) << output("yes");
  const FirstLine& english = kFirstLines[0];

  // The first line comes one letter at a time, in cinema mode: never more
  // than one more glyph a frame, from none to all of them.
  const int welcome = firstIn(frames, "Welcome");
  ASSERT_GT(welcome, 0) << output("yes");
  int last = 0, full = 0;
  for (int n = welcome; frames.at(n).state == "Welcome"; ++n) {
    SCOPED_TRACE(n);
    const StoryFrame& f = frames.at(n);
    EXPECT_TRUE(f.cinema);
    EXPECT_EQ(f.text, english.text);
    EXPECT_EQ(f.glyphs, english.glyphs);
    EXPECT_GE(f.shown, last);
    EXPECT_LE(f.shown, last + 1);
    last = f.shown;
    if (f.shown == f.glyphs && !full) full = n;
  }
  EXPECT_LE(frames.at(welcome).shown, 1);
  EXPECT_EQ(last, english.glyphs);
  EXPECT_EQ(frames.at(kEarly).shown, kEarlyShown);
  EXPECT_EQ(frames.at(kLate).shown, kLateShown);
  // The screenshots at those frames: more of the line is written later.
  eRef<eBitmap> early = shot("early.tga"), late = shot("late.tga");
  ASSERT_EQ(late->_width, 800);
  EXPECT_GT(writtenPixels(early.get()), 50);
  EXPECT_GT(writtenPixels(late.get()), writtenPixels(early.get()) * 3 / 2);
  // Then the other two lines and the question, its first answer selected.
  const int ask = firstIn(frames, "Ask");
  ASSERT_GT(ask, firstIn(frames, "Crystals"));
  EXPECT_GT(firstIn(frames, "Crystals"), firstIn(frames, "Storm"));
  EXPECT_EQ(frames.at(kAnswer).ask, 0);

  // Yes: the task, its countdown from 10 s, the counter from 0.
  const int task = firstIn(frames, "Task");
  ASSERT_EQ(task, kAnswer + 1) << output("yes");
  EXPECT_EQ(frames.at(task).ask, -1) << "the box is gone";
  EXPECT_EQ(frames.at(task).counter, 0);
  EXPECT_EQ(frames.at(task).timer, "00:10:00");
  EXPECT_EQ(frames.at(task + 1).timer, "00:09:96");
  EXPECT_EQ(frames.at(task + 30).timer, "00:09:00");
  EXPECT_EQ(frames.at(task).text, "Collect 5 crystals before the time is up!");
  // Each crystal on the way counts once, when the hero's body reaches it
  // (its centre 35 short of the crystal's).
  EXPECT_EQ(frames.at(kFirstCrystal).heroY, 565);
  EXPECT_EQ(frames.at(kSecondCrystal).heroY, 865);
  // The meter fills a fifth for each, and the crystal's icon shows beside
  // the instruction; neither shows before the task.
  for (const auto& [n, f] : frames) {
    SCOPED_TRACE(n);
    if (n < task) {
      EXPECT_EQ(f.meter, -1);
      EXPECT_EQ(f.icon, 0);
    }
    if (n < task || f.state != "Task") continue;
    EXPECT_EQ(f.counter, n < kFirstCrystal ? 0 : n < kSecondCrystal ? 1 : 2);
    EXPECT_EQ(f.meter, 20 * f.counter);
    EXPECT_EQ(f.icon, 1);
  }
  // The level's race is not run: none of its boxes stands over the task's
  // countdown and counter or the cinema's band. Its middle box's rim is a
  // yellow found nowhere else at the top of the window (overlay 224 to 404
  // by 12 to 84).
  eRef<eBitmap> during = shot("task.tga");
  ASSERT_EQ(during->_width, 800);
  int rim = 0;
  for (int32_t y = 15; y < 105; ++y)
    for (int32_t x = 280; x < 505; ++x) {
      const uint32_t c = pixel(during.get(), x, y);
      rim += std::abs(channel(c, 0) - 240) < 30 && std::abs(channel(c, 1) - 220) < 30 && std::abs(channel(c, 2) - 120) < 40;
    }
  EXPECT_EQ(rim, 0) << root << "task.tga";
  // The countdown, the counter and the meter in a place of their own, each
  // whole on the screenshot once the hero has walked past the snowman: the
  // two rows of text and the meter below them, right of the window's middle
  // and clear of every other part of the HUD that may show with them. The
  // curtains are read back: the top one from the story's first lines.
  eRef<eBitmap> walk = shot("walk.tga");
  ASSERT_EQ(walk->_width, 800);
  EXPECT_EQ(frames.at(kTaskShown).counter, 2);
  const std::vector<Box> parts = taskParts(walk.get());
  ASSERT_EQ(parts.size(), 3u) << root << "walk.tga";
  const Box &clock = parts[0], &counter = parts[1], &meter = parts[2];
  // "00:06:03" eight glyphs wide, "2" one, the meter its bar and icon.
  EXPECT_EQ(clock.left, 602);
  EXPECT_EQ(clock.top, 129);
  EXPECT_GT(clock.right - clock.left, 100);
  EXPECT_EQ(counter.left, 602);
  EXPECT_LT(counter.right - counter.left, 20);
  EXPECT_EQ(meter.left, 587);
  EXPECT_EQ(meter.right, 779);
  // The lower one stays while the instruction is typed and goes once it is
  // read: on the first screenshot of the task, not on the walk's.
  const Box topCurtain = curtain(late.get(), true), bottomCurtain = curtain(during.get(), false);
  ASSERT_GT(topCurtain.bottom, 40);
  ASSERT_LT(bottomCurtain.top, 500);
  EXPECT_LT(curtain(walk.get(), false).right, 0) << root << "walk.tga";
  const struct {
    const char* name;
    Box box;
  } others[] = {
      {"top curtain", topCurtain},
      {"bottom curtain", bottomCurtain},
      // The race's side and middle boxes.
      {"race's left box", overlayBox(10, 22, 190, 72)},
      {"race's middle box", overlayBox(224, 12, 404, 84)},
      {"race's right box", overlayBox(446, 22, 626, 72)},
      // The energy bar and its icon at half size from (40, 20).
      {"energy bar", overlayBox(40, 20, 200, 52)},
      // The medal counter's icon and digits, in the lowest of the left column's
      // places (the column's four places run up to 112).
      {"medal counter", overlayBox(42, 112, 160, 418)},
  };
  for (const Box& part : parts)
    for (const auto& other : others)
      EXPECT_FALSE(part.overlaps(other.box))
          << other.name << " " << part.left << "," << part.top << " " << part.right << "," << part.bottom;
  // The countdown runs out 10 s after the start: too late, and the
  // countdown and the counter leave the screen.
  const int tooLate = firstIn(frames, "TooLate");
  // A band from the story's first line through the instruction, the
  // writer's pause after it and the band's slide out, none while the task
  // runs on; again for the snowman's last two lines, and none after them to
  // the finish.
  const int toFinish = firstIn(frames, "ToFinish");
  ASSERT_GT(toFinish, tooLate);
  const int read = task + kInstructionRead, lastRead = toFinish + kLastLineRead;
  for (const auto& [n, f] : frames)
    EXPECT_EQ(f.cinema, (n >= welcome && n < read + kSlideOut) || (n >= tooLate && n < lastRead + kSlideOut)) << n;
  // The log's cinema is the band on the screen: in the slide's last frame
  // the hint's lower curtain alone, its top 32 units and 60 sin 3 more (35.1
  // of 480: 44 of 600 rows); none the frame after.
  eRef<eBitmap> sliding = shot("sliding.tga"), gone = shot("gone.tga");
  ASSERT_EQ(sliding->_height, 600);
  EXPECT_TRUE(frames.at(kBandGone - 1).cinema);
  EXPECT_EQ(curtainRows(sliding.get(), true), 0) << root << "sliding.tga";
  EXPECT_NEAR(curtainRows(sliding.get(), false), 44, 1) << root << "sliding.tga";
  EXPECT_FALSE(frames.at(kBandGone).cinema);
  EXPECT_EQ(curtainRows(gone.get(), true), 0) << root << "gone.tga";
  EXPECT_EQ(curtainRows(gone.get(), false), 0) << root << "gone.tga";
  EXPECT_EQ(frames.at(read).text, frames.at(task).text) << "the line fades as the band goes";
  EXPECT_EQ(frames.at(lastRead).text, "Walk on to the finish line.");
  EXPECT_EQ(tooLate, task + 301);
  EXPECT_EQ(frames.at(tooLate - 2).timer, "00:00:03");
  EXPECT_EQ(frames.at(tooLate - 1).timer, "00:00:00");
  EXPECT_EQ(frames.at(tooLate).timer, "");
  EXPECT_EQ(frames.at(tooLate).counter, -1);
  EXPECT_EQ(frames.at(tooLate).meter, -1);
  EXPECT_EQ(frames.at(tooLate).icon, 0);
  // No movie in this story.
  for (const auto& [n, f] : frames) EXPECT_EQ(f.movie, "") << n;
  // On to the finish: the statistics, and the next level is the orchard.
  // The stand-in loads from its pack in the order asked, with no warning.
  EXPECT_GT(firstIn(frames, "ToFinish"), tooLate);
  const std::string text = output("yes");
  const size_t statistics = text.find(" statistics");
  ASSERT_NE(statistics, std::string::npos) << text;
  EXPECT_EQ(text.rfind("\nframe ", statistics), text.find("\nframe " + std::to_string(kStatistics) + " ")) << text;
  EXPECT_NE(text.find("loading orchard.ar"), std::string::npos) << text;
  EXPECT_EQ(text.find("order of files has changed"), std::string::npos) << text;
  EXPECT_EQ((text + output("yes.err")).find("WARNING"), std::string::npos) << text << output("yes.err");
}

// No: in Polish, the second answer selected with the down arrow and Enter
// pressed with a skip button held, the pad's start button or the
// keyboard's Esc (which drives the other skip button): the demo movie
// plays at once and the held button ends it just after its first three
// seconds (never before, and long before its ten). No countdown ever
// shows; the button that skipped the movie opens no menu, and the story
// goes on. The runs load the loose files: the packs' order follows the
// game's table, whose level 1 is the hub.
TEST_F(StoryRun, NoPlaysTheMovieThatTheSkipButtonEndsOnlyAfterThreeSeconds) {
  speak("pl");
  setenv("ZIB2_RECORD_LEVEL_ORDER", "1", 1);
  const std::string answer = std::string(kToSnow) + std::to_string(kAnswer - 4) + " 208\n" +
                             std::to_string(kAnswer - 2) + "\n";
  const struct {
    const char* name;
    std::string skip;
  } skips[] = {
      {"no", std::to_string(kAnswer) + " 28\n" + std::to_string(kAnswer) + " pad 0 0 128\n" +
                 std::to_string(kAnswer + 2) + "\n" + std::to_string(kAnswer + 2) + " pad 0 0 0\n"},
      {"no_keys", std::to_string(kAnswer) + " 28 1\n" + std::to_string(kAnswer + 2) + "\n"},
  };
  for (const auto& [name, skip] : skips) {
    SCOPED_TRACE(name);
    ASSERT_EQ(runWithKeys(answer + skip,
                          {"-dialog=accept", "-frames=" + std::to_string(kNoFrames),
                           "-shot=" + root + name + ".tga@" + std::to_string(kLineShown)},
                          name),
              0)
        << output(name);
    const std::map<int, StoryFrame> frames = storyLog(name);
    ASSERT_FALSE(frames.empty()) << output(name);
    EXPECT_EQ(frames.at(kAnswer - 5).ask, 0);
    EXPECT_EQ(frames.at(kAnswer).ask, 1);
    // The movie plays in the frame of the answer, and the story goes on to
    // the finish's instruction in the same frame.
    const int film = kAnswer + 1;
    EXPECT_EQ(frames.at(film).movie, "skipped");
    EXPECT_EQ(frames.at(film).state, "ToFinish");
    unsigned ms = 0;
    const std::string err = output(std::string(name) + ".err");
    ASSERT_EQ(std::sscanf(err.c_str() + err.find("movie skipped after "), "movie skipped after %u ms", &ms), 1) << err;
    EXPECT_GT(ms, 3000u);
    EXPECT_LT(ms, 6000u);
    for (const auto& [n, f] : frames) {
      SCOPED_TRACE(n);
      EXPECT_EQ(f.timer, "");
      EXPECT_EQ(f.movie, n == film ? "skipped" : "");
    }
    // No menu over the story after the movie.
    for (const auto& [n, line] : this->frames(name))
      if (n >= film) EXPECT_EQ(line.find(" menu"), std::string::npos) << line;
    // The game went on after the movie: the last instruction is typed.
    EXPECT_EQ(frames.at(film + 10).text, "Idź dalej, aż do mety.");
    EXPECT_EQ(frames.at(film + 1).shown, 2);
    EXPECT_EQ(frames.at(film + 10).shown, 11);
    // The Polish first line, all of it on the screenshot.
    EXPECT_EQ(frames.at(kLineShown).text, kFirstLines[1].text);
    EXPECT_EQ(frames.at(kLineShown).shown, kFirstLines[1].glyphs);
    eRef<eBitmap> line = shot(std::string(name) + ".tga");
    ASSERT_EQ(line->_width, 800);
    EXPECT_GT(writtenPixels(line.get()), 400);
  }
  unsetenv("ZIB2_RECORD_LEVEL_ORDER");
}

// The crystals of a refused task: No, the movie skipped, then the hero
// walks over the two crystals on its way (the game's crystal counter
// counts each as the hero reaches it, while the level runs, though no
// task's counter shows) to the finish (the level's stand-in's); "Play
// again" from the statistics. The level kept none of them: the blue total
// is the sum of the levels' rows, in the report written as the level is
// left and again at the end, and the replayed level starts from it.
TEST_F(StoryRun, CrystalsOfARefusedTaskAddNothingToTheTotal) {
  useStandIn();
  const std::string keys = std::string(kToSnow) + std::to_string(kAnswer - 4) + " 208\n" +
                           std::to_string(kAnswer - 2) + "\n" + std::to_string(kAnswer) + " 28\n" +
                           std::to_string(kAnswer) + " pad 0 0 128\n" + std::to_string(kAnswer + 2) + "\n" +
                           std::to_string(kAnswer + 2) + " pad 0 0 0\n" + std::to_string(kAnswer + 5) +
                           " pad 0 1000 0\n" + std::to_string(kReplay - 10) + " pad 0 0 0\n" +
                           std::to_string(kReplay - 6) + " 208\n" + std::to_string(kReplay - 4) + "\n" +
                           std::to_string(kReplay) + " 28\n" + std::to_string(kReplay + 1) + "\n";
  ASSERT_EQ(runWithKeys(keys, {"-dialog=accept", "-frames=" + std::to_string(kReplay + 40)}, "refused"), 0)
      << output("refused");
  const std::string text = output("refused");
  const std::map<int, std::string> lines = frames("refused");
  const auto crystals = [&](int frame) {
    const std::string& line = lines.at(frame);
    const size_t at = line.find(" crystals ");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 10);
  };
  const int statistics = firstFrame(lines, " statistics");
  ASSERT_GT(statistics, kAnswer) << text;
  ASSERT_LT(statistics, kReplay - 10) << text;
  EXPECT_EQ(crystals(kAnswer), 0);
  EXPECT_EQ(crystals(kFirstCrystal - 1), 0);
  EXPECT_EQ(crystals(kFirstCrystal), 1);
  EXPECT_EQ(crystals(kSecondCrystal), 2);
  EXPECT_EQ(crystals(statistics - 1), 2) << "the two on the way, while the level runs";
  EXPECT_EQ(crystals(statistics), 0) << "the finish settles the total on what the level kept";
  for (const auto& [n, f] : storyLog("refused")) EXPECT_EQ(f.counter, -1) << n;
  EXPECT_NE(lines.at(kReplay + 2).find(" level snow"), std::string::npos) << lines.at(kReplay + 2);
  EXPECT_EQ(crystals(kReplay + 2), 0);
  // Each report: the blue total (#1) is the sum of the rows' crystals.
  int reports = 0;
  for (size_t at = text.find("BGN: save\n"); at != std::string::npos; at = text.find("BGN: save\n", at + 1)) {
    const size_t end = text.find("END: save\n", at);
    ASSERT_NE(end, std::string::npos) << text.substr(at);
    std::istringstream report(text.substr(at, end - at));
    int rows = 0, total = -1;
    for (std::string line; std::getline(report, line);) {
      int collected[3] = {}, totals[3] = {};
      if (const size_t colon = line.find(":  "); line.starts_with("[") && colon != std::string::npos &&
                                                  std::sscanf(line.c_str() + colon + 1, "%d / %d, %d / %d, %d / %d",
                                                              &collected[0], &totals[0], &collected[1], &totals[1],
                                                              &collected[2], &totals[2]) == 6)
        rows += collected[1];
      std::sscanf(line.c_str(), "#1: %d", &total);
    }
    EXPECT_EQ(total, rows) << text.substr(at, end - at);
    EXPECT_EQ(total, 0);
    ++reports;
  }
  EXPECT_GE(reports, 2) << text;
  EXPECT_EQ(text.find("order of files has changed"), std::string::npos) << text;
  EXPECT_EQ((text + output("refused.err")).find("WARNING"), std::string::npos) << text << output("refused.err");
}

class StoryLanguages : public StoryRun {};

// The first line under the other four languages: the writer's text in the
// language, all of it shown, and written on the screenshot. The first
// language plays twice: the same script gives the same frame log.
TEST_F(StoryLanguages, TheFirstLineInFrenchGermanItalianAndSpanish) {
  for (int l = 2; l < 7; ++l) {
    const FirstLine& first = kFirstLines[l < 6 ? l : 2];
    SCOPED_TRACE(first.language);
    speak(first.language);
    const std::string name = std::string("line_") + first.language + (l < 6 ? "" : "_again");
    ASSERT_EQ(runWithKeys(kToSnow,
                          {"-dialog=accept", "-frames=" + std::to_string(kLineShown),
                           "-shot=" + root + name + ".tga"},
                          name),
              0)
        << output(name);
    const std::map<int, StoryFrame> frames = storyLog(name);
    ASSERT_TRUE(frames.count(kLineShown)) << output(name);
    EXPECT_EQ(frames.at(kLineShown).text, first.text);
    EXPECT_EQ(frames.at(kLineShown).shown, first.glyphs);
    eRef<eBitmap> line = shot(name + ".tga");
    ASSERT_EQ(line->_width, 800);
    EXPECT_GT(writtenPixels(line.get()), 400);
  }
  const auto frameLines = [&](const std::string& name) {
    std::string lines;
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("frame ")) lines += line + "\n";
    return lines;
  };
  EXPECT_EQ(frameLines("line_fr_again"), frameLines("line_fr"));
}

}  // namespace

