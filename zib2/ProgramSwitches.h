#pragma once
// The product application with the program's test switches, which the
// product itself does not know: "-frames=N" quits after N presented frames,
// "-shot=FILE@FRAME" (as often as wanted) keeps that frame as a TGA picture,
// "-shot=FILE" the last one, "-shot=FILE@load" the first loading screen of a
// level, and "-gd" writes the gadget reference page. A relative picture name
// is below the working folder.
//
// The setting ZIB2_INPUT_SCRIPT names a file of input that replaces the
// keyboard, mouse and pads: each line "FRAME [SCANCODE ...]" holds the keys
// listed (none: every key released) from the presented frame FRAME on, and
// "FRAME pad X Y BUTTONS" sets the one pad's left stick (-1000..1000: right,
// forward) and its held buttons (bit b: button b) from that frame on; '#'
// starts a comment line. Under the setting every frame lasts exactly 1/30 s
// of game time, so that positions are exact, and each presented frame logs
// the hero's world position and the game's medal counter ("frame N hero X Y
// Z medals M"), " credits" while the level's credits roll, the level's name
// and what an open menu shows (" level NAME", then " hub I" for the hub
// panel on its level I, " statistics" or " menu"), then what the level has
// of the hero's energy and innermost state, the lake's boat and race and the
// camera (see LakeLog.h), the ball, the pushable crate, the enemy, the
// arena's creatures (ArenaLog.h), the falling crate, the story (StoryLog.h),
// the snow course (SnowLog.h) and the forest's creatures and gadgets
// (ForestLog.h), and last, while a menu page is open, the texts of its
// shown items (" items" and each text in double quotes, UTF-8).
//
// The game program zib2 is built into build/<type>/zib2/, its media folder
// beside it. main passes createProgramApplication to program_main (a factory
// given there wins over the game flow's): zib2/ProgramSwitches
// (eProgramGamelet, the product application eZib2Gamelet with the program's
// test switches, which the product does not know: "-frames=N" quits after N
// presented frames, "-shot=FILE@FRAME" (repeatable; without "@FRAME" the last
// frame; "@load" the first level load's loading screen, through
// loadingScreenDrawn) saves the back buffer with tgaSave before the product's
// present swaps it, "-gd" writes the gadget reference with
// writeGadgetReference; with ZIB2_INPUT_SCRIPT=FILE an eFakeInput is the input
// system's maker and the script's rows "FRAME [SCANCODE ...]" set its held keys
// and "FRAME pad X Y BUTTONS" its one pad's left stick and buttons at that
// frame's present; under the script update gets a frame time of exactly 1/30 s,
// and each present logs "frame N hero X Y Z medals M" (and " energy E" from the
// hero's power-up manager, " state S" for the hero's innermost state, "ball X Y
// Z" for a node named "ball" and "pushable X Y Z" for one named "pushCrate")
// with printf, the engine's std::cout being silent).
//
// The program's frame log (under ZIB2_INPUT_SCRIPT) appends "enemy X Y Z STATE"
// and " goal" in the frame the walker reports "goalReached", then "sparks N"
// (the live particles of the manager's copies) and " at X Y Z" (where the last
// started copy stands), "eye X Y Z look X Y Z up X Y Z fov F" (the observer the
// frame was drawn with), and "crate X Y Z" with " floor" once the crate's
// gravitation reports "isOnTheFloor"; tests/zib2/npc_demo_test.cpp (CTest
// NpcDemoRun) reads it, sharing the program-run fixture of
// tests/zib2/demo_run_fixture.h with demo_run_test.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/inputFake.h"
#include "zib2/game/Zib2Gamelet.h"

// A script of held keys or pad states by frame; rows in the file's order.
struct eKeyScriptRow {
  int32_t frame = 0;
  std::vector<uint32_t> keys;
  bool pad = false;  // a pad row: the fields below, not keys
  int32_t leftX = 0, leftY = 0;
  uint32_t buttons = 0;
};
// The rows of the script text; false with the bad line's number in *line.
bool parseKeyScript(const std::string& text, std::vector<eKeyScriptRow>& rows, int32_t* line);

class eProgramGamelet : public eZib2Gamelet {
 public:
  // With ZIB2_INPUT_SCRIPT: the script read, its input installed (fatal
  // when the file cannot be read or has a bad line).
  eProgramGamelet();
  bool parseOwnOption(eString option) override;
  // Under the input script: the frame time is 1/30 s whatever the clock says.
  void update(float dt) override;
  // Before the product's present swaps the buffers: the frame's pictures,
  // then the quit after the last frame.
  void present() override;
  // The first level load's loading screen for the shots that ask for it.
  void loadingScreenDrawn() override;
  void logMenuPage();

  struct Shot {
    static constexpr int32_t kFirstLoad = -1, kTaken = -2;
    std::string path;
    int32_t frame = 0;  // 0: the last frame; kFirstLoad, then kTaken
  };
  std::vector<Shot> _shots;
  int32_t _frameLimit = 0;  // 0: until the player quits
  int32_t _frames = 0;
  std::unique_ptr<eFakeInput> _scriptedInput;
  std::vector<eKeyScriptRow> _keyScript;
};

// The program's factory.
eApplication* createProgramApplication();
