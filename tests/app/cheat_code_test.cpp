// Cheat codes typed on the scripted pad: the hold button, released edges,
// the kept letters, the twelve sequences, toggling and the sound server.
#include "app/CheatCode.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/app/input_session.h"
#include "tests/support/stream_capture.h"

namespace {

// The pad's DirectInput buttons under the default bindings.
enum : int { kCross = 0, kSquare = 1, kCircle = 2, kTriangle = 3, kR1 = 4 };

// Maps a sequence letter to the pad button that types it. Any letter other than x, o or q falls to
// triangle, so 't' and any unknown letter both press triangle.
int buttonOf(char letter) {
  switch (letter) {
    case 'x':
      return kCross;
    case 'o':
      return kCircle;
    case 'q':
      return kSquare;
    default:
      return kTriangle;
  }
}

// A sound server that only counts its calls, so a test can check how many cheat entries asked for
// a sound.
class CountingServer : public eCheatCode::SoundServer {
 public:
  void playCheatSound() override { ++sounds; }
  int sounds = 0;
};

class CheatCodeTest : public ::testing::Test {
 protected:
  // One frame with these pad buttons held.
  void frame(std::initializer_list<int> buttons) {
    // The held buttons are set, then the devices are polled, then the cheats update. The update
    // therefore runs on the state of this frame.
    input.holdPadButtons(buttons);
    pollInputDevices();
    cheats.update();
  }
  // Each letter pressed and released on its own, the hold button held or not.
  void type(const char* letters, bool holding = true) {
    // Each letter takes two frames, one with its button down and one with it up, because letters
    // are typed on release. When holding, R1 stays down through both frames, so the kept letters
    // are not cleared between letters.
    for (const char* l = letters; *l; ++l) {
      if (holding) {
        frame({kR1, buttonOf(*l)});
        frame({kR1});
      } else {
        frame({buttonOf(*l)});
        frame({});
      }
    }
  }

  InputSession input;
  eCheatCode cheats;
  StreamCapture log{std::clog};
};

// Without R1 no letter is kept and the hero-position cheat stays off. isHoldButtonDown reads true
// only after a frame with R1 down.
TEST_F(CheatCodeTest, NothingIsTypedWithoutTheHoldButton) {
  type("txqoqxo", false);
  EXPECT_TRUE(cheats.typed.isEmpty());
  EXPECT_FALSE(cheats.cheatOn[eCheatCode::SHOW_HERO_POS]);
  EXPECT_FALSE(eCheatCode::isHoldButtonDown());
  frame({kR1});
  EXPECT_TRUE(eCheatCode::isHoldButtonDown());
}

TEST_F(CheatCodeTest, ReleasingTheHoldButtonClearsTheLetters) {
  type("txqo");
  EXPECT_EQ("txqo", std::string(cheats.typed.c_str()));
  // This empty frame releases R1, so "txqo" and the later "qxo" never join into the full
  // "txqoqxo".
  frame({});
  type("qxo");
  EXPECT_EQ("qxo", std::string(cheats.typed.c_str()));
  EXPECT_FALSE(cheats.cheatOn[eCheatCode::SHOW_HERO_POS]);
}

TEST_F(CheatCodeTest, BeginForgetsTheLettersAndTheHeldButtons) {
  type("txqoqx");
  frame({kR1, kCircle});
  cheats.begin();
  EXPECT_TRUE(cheats.typed.isEmpty());
  frame({kR1});
  // The circle held before begin is up in this frame, yet no 'o' is typed, because begin also
  // forgot the held buttons.
  EXPECT_TRUE(cheats.typed.isEmpty()) << "a button held across begin is no release";
  EXPECT_FALSE(cheats.cheatOn[eCheatCode::SHOW_HERO_POS]);
}

TEST_F(CheatCodeTest, SequenceIsFoundAmongTheLastElevenLetters) {
  const struct Case {
    const char* letters;
    bool found;
  } cases[] = {
      {"txqoqxo", true},
      {"xxxxtxqoqxo", true},           // eleven letters
      {"xxxxxxxxxxxxxxxxtxqoqxo", true},  // the older letters are dropped
      {"txqoqtxo", false},             // interrupted
      {"txqoqx", false},
  };
  // Each case starts clean: begin drops the letters, clearCheats switches the flags off, and the
  // empty frame at the end releases R1.
  for (const Case& c : cases) {
    cheats.begin();
    cheats.clearCheats();
    type(c.letters);
    EXPECT_EQ(c.found, cheats.cheatOn[eCheatCode::SHOW_HERO_POS]) << c.letters;
    EXPECT_LE(cheats.typed.length(), eCheatCode::kTypedKept) << c.letters;
    frame({});
  }
  // Fifteen x's leave eleven (kTypedKept), because the oldest letters are dropped first.
  type("xxxxxxxxxxxxxxx");
  EXPECT_EQ("xxxxxxxxxxx", std::string(cheats.typed.c_str()));
}

TEST_F(CheatCodeTest, ButtonsReleasedInOneFrameTypeInTheOrderXOQT) {
  // Released together, buttons type in the order x, o, q, t whatever their pad order. Triangle and
  // cross held together give "xt", not "tx".
  frame({kR1, kTriangle, kCross});
  EXPECT_TRUE(cheats.typed.isEmpty()) << "letters come on release";
  frame({kR1});
  EXPECT_EQ("xt", std::string(cheats.typed.c_str()));
  frame({kR1, kTriangle, kSquare, kCircle, kCross});
  frame({kR1});
  EXPECT_EQ("xtxoqt", std::string(cheats.typed.c_str()));
  // A button held over several frames types once.
  frame({kR1, kCross});
  // Cross stays down over two frames and still types a single x, on the frame it is released.
  frame({kR1, kCross});
  frame({kR1});
  EXPECT_EQ("xtxoqtx", std::string(cheats.typed.c_str()));
}

TEST_F(CheatCodeTest, EachSequenceSwitchesItsOwnCheatAndClearCheatsTurnsAllOff) {
  CountingServer server;
  cheats.setSoundServer(&server);
  std::string names;
  for (int32_t k = 0; k < eCheatCode::kCheatCount; ++k) {
    // Each sequence turns its own flag on and leaves the earlier ones on. So after entry k exactly
    // flags 0 through k are set.
    type(eCheatCode::codes[k].sequence);
    for (int32_t j = 0; j < eCheatCode::kCheatCount; ++j)
      EXPECT_EQ(j <= k, cheats.cheatOn[j]) << eCheatCode::codes[k].name << " flag " << j;
    EXPECT_TRUE(cheats.typed.isEmpty()) << "a match clears the letters";
    EXPECT_EQ(k + 1, server.sounds);
    // Each match writes its name and a newline to std::clog, which the fixture captures, so the
    // log must equal the names in table order.
    names += std::string(eCheatCode::codes[k].name) + "\n";
  }
  EXPECT_EQ(names, log.text());
  cheats.clearCheats();
  for (int32_t j = 0; j < eCheatCode::kCheatCount; ++j) EXPECT_FALSE(cheats.cheatOn[j]) << j;
}

TEST_F(CheatCodeTest, OnlyTheHeroPositionSwitchesOffAgain) {
  CountingServer server;
  cheats.setSoundServer(&server);
  const char* const hero = eCheatCode::codes[eCheatCode::SHOW_HERO_POS].sequence;
  // The hero-position cheat toggles: the first entry switches it on, the second off, and both play
  // a sound, giving two sounds.
  type(hero);
  EXPECT_TRUE(cheats.cheatOn[eCheatCode::SHOW_HERO_POS]);
  type(hero);
  EXPECT_FALSE(cheats.cheatOn[eCheatCode::SHOW_HERO_POS]);
  EXPECT_EQ(2, server.sounds);

  const char* const energy = eCheatCode::codes[eCheatCode::UNLIMITED_ENERGY].sequence;
  type(energy);
  // A second entry of unlimited energy leaves it on and only writes its name, so the count stays
  // at 3 while the log holds four lines.
  type(energy);
  EXPECT_TRUE(cheats.cheatOn[eCheatCode::UNLIMITED_ENERGY]);
  EXPECT_EQ(3, server.sounds) << "entered again: logged only";
  EXPECT_EQ("SHOW_HERO_POS\nSHOW_HERO_POS\nUNLIMITED_ENERGY\nUNLIMITED_ENERGY\n", log.text());

  // Without a sound server the cheats still switch.
  cheats.setSoundServer(nullptr);
  // With a null server the flag still switches and the old server's count stays at 3.
  type(hero);
  EXPECT_TRUE(cheats.cheatOn[eCheatCode::SHOW_HERO_POS]);
  EXPECT_EQ(3, server.sounds);
}

}  // namespace
