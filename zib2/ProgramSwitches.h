#pragma once
// The game program zib2 is built into build/<type>/zib2/, its media folder
// beside it. main passes createProgramApplication to program_main (a factory
// given there wins over the game flow's): eProgramGamelet, the product
// application eZib2Gamelet with the program's test switches, which the product
// itself does not know. "-frames=N" quits after N presented frames.
// "-shot=FILE@FRAME" (as often as wanted) keeps that frame as a TGA picture,
// "-shot=FILE" (without "@FRAME") the last one, "-shot=FILE@load" the first
// level load's loading screen and "-shot=FILE@loadN" the Nth load's (through
// loadingScreenDrawn; a screen drawn after a presented frame is the next
// load's; N below 1 is fatal): the back buffer is
// saved with tgaSave before the product's present swaps it; a relative picture
// name is below the working folder. "-edge=SIDE@FRAME" (EdgeSwitch.h) puts
// the hero beyond a side of the level's ground, or under its fall limit, at a
// presented frame of the input script's runs. "-gd" writes the gadget reference page with
// writeGadgetReference.
//
// The setting ZIB2_INPUT_SCRIPT=FILE names a file of input that replaces the
// keyboard, mouse and pads: an eFakeInput is the input system's maker, and the
// script's rows set its state at the presented frame's present. Each line
// "FRAME [SCANCODE ...]" holds the keys listed (none: every key released) from
// the presented frame FRAME on, and "FRAME pad X Y BUTTONS" sets the one pad's
// left stick (-1000..1000: right, forward) and its held buttons (bit b: button
// b) from that frame on; '#' starts a comment line. Under the setting update
// gets a frame time of exactly 1/30 s of game time, so that positions are
// exact, each update's mix goes into the mix log (MixLog.h, its last line
// written as the program ends), and each present logs, with printf (the engine's std::cout being
// silent), the frame log: "frame N hero X Y Z medals M" (the hero's world
// position and the game's medal counter), " credits" while the level's credits
// roll, the level's name and what an open menu shows (" level NAME", then " hub
// I" for the hub panel on its level I, " statistics" or " menu"), then what the
// level has of: the hero's energy from its power-up manager (" energy E") and
// innermost state (" state S"); the lake's boat and race and the camera (see
// LakeLog.h); the ball (" ball X Y Z" for a node named "ball") and the pushable
// crate (" pushable X Y Z" for one named "pushCrate"); the enemy (" enemy X Y Z
// STATE", with " goal" in the frame its walker reports "goalReached", then "
// sparks N", the live particles of the manager's copies, and " at X Y Z", where
// the last started copy stands); the arena's creatures (ArenaLog.h) and the
// orchard (OrchardLog.h); the observer the frame was drawn with (" eye X Y Z
// look X Y Z up X Y Z fov F"); the falling crate (" crate X Y Z", with " floor"
// once the crate's gravitation reports "isOnTheFloor"); the story (StoryLog.h),
// the snow course (SnowLog.h) and the forest's creatures and gadgets
// (ForestLog.h); and last, while a menu page is open, the texts of its shown
// items (" items" and each text in double quotes, UTF-8).
// tests/zib2/npc_demo_test.cpp (CTest NpcDemoRun) reads it, sharing the
// program-run fixture of tests/zib2/demo_run_fixture.h with demo_run_test.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/inputFake.h"
#include "zib2/EdgeSwitch.h"
#include "zib2/MixLog.h"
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
  // The mix log's last line.
  ~eProgramGamelet() override;
  bool parseOwnOption(eString option) override;
  // Under the input script: the frame time is 1/30 s whatever the clock says,
  // and the sound device's mix (pulled by frame) moves on by as much.
  void update(float dt) override;
  // Before the product's present swaps the buffers: the frame's pictures,
  // then the quit after the last frame.
  void present() override;
  // A level load's loading screen for the shots that ask for it.
  void loadingScreenDrawn() override;
  void logMenuPage();

  struct Shot {
    static constexpr int32_t kLoad = -1, kTaken = -2;
    std::string path;
    int32_t frame = 0;  // 0: the last frame; kLoad, then kTaken
    int32_t load = 0;   // for kLoad: the level load, from 1
  };
  std::vector<Shot> _shots;
  int32_t _frameLimit = 0;  // 0: until the player quits
  int32_t _frames = 0;
  int32_t _loads = 0;      // level loads whose screen was drawn
  int32_t _loadFrame = 0;  // the presented frames when the last one was drawn
  std::unique_ptr<eFakeInput> _scriptedInput;
  std::vector<eKeyScriptRow> _keyScript;
  std::vector<eEdgeSwitch> _edges;  // "-edge=", applied under the input script
  eMixLog _mixLog;                    // under the input script
};

// The program's factory.
eApplication* createProgramApplication();
