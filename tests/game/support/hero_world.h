#pragma once
// The setting of every hero, camera and gameplay-gadget test: a current scene
// holding a small level built in code, a hero actor from a script that
// records the events it gets with the frame they came in, and a fixed-step
// driver (each frame one scene update of dt 1, that is 1/30 s; the wall
// clock is never read). The shared random seed and the debug-key counters
// start every test at known values and are put back afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/Emitter.h"
#include "platform/inputFake.h"
#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "jix/Actor.h"
#include "scene/Scene.h"

class Namespace;
class eGroup;
class eHistory;
class ePadGadget;
class ePivot;
class eTriMesh;

// The level, from the origin outward: a NORMAL floor of 4000 x 4000 at z 0
// (its edge x = 2000 is a void); strips 1 above it across y -100..100 of ICE
// (x 200..400), HURT_GROUND (x 500..700) and HURT_LAVA (x 800..1000); a
// KILL_WATER volume x 1100..1400, y -150..150, z 0..50; a 20-degree ramp
// rising toward -x from x -200; a 40-degree slope rising toward +y from y
// 300; a 300-high wall on the plane y = -400; steps 20 high (x -300..-100)
// and 40 high (x 100..300) at y -900..-700; a 60-high platform x 1700..2000,
// y -1000..-600 whose edge x = 2000 is a straight ledge over the void; a
// corridor x -1000..-600 between walls at y 1000 and 1200 under a ceiling at
// z 100; and a carrier: a pivot at (-1200, -1200, 0) with a 200 x 200 plate
// 10 above its origin, which the driver turns by 1 degree and moves by 5
// along +x every frame. Every surface is a mesh with a STATIC box.
struct TestLevel {
  // Builds the level under root (a group in the current scene).
  explicit TestLevel(eGroup* root);
  // A level of its own, as the root of a scene, written as a scene archive
  // with the engine's writer (path as the file layer reads it); the current
  // scene stays.
  static bool writeScene(const char* path);
  // The carrier's step of one frame.
  void moveCarrier();
  // A closed box of one physics property, with a STATIC box, under the
  // parent (the root when null), whose world must be the identity.
  eTriMesh* addBlock(const char* name, const ePoint3& lo, const ePoint3& hi, uint32_t pp = 0, eGroup* parent = nullptr);
  // A closed wedge over x0..x1 with a STATIC box: its face rises from the
  // floor at y = foot toward +y at the angle (degrees) to the height, its
  // back is vertical.
  eTriMesh* addWedge(const char* name, float x0, float x1, float foot, float height, float degrees);

  eGroup* root;
  ePivot* carrier = nullptr;
  eTriMesh* carrierPlate = nullptr;
  static constexpr float kCarrierTurnDegrees = 1;
  static constexpr float kCarrierStep = 5;
};

// The hero: hears every message as an event of the current frame.
class RecordingHero : public Actor {
 public:
  RecordingHero(const eString& name, eGroup* parent, const int32_t* frame) : Actor(name, parent), _frame(frame) {}
  int32_t handleMessage(eMsg* m) override;

  struct Event {
    std::string name;
    int32_t frame;
  };
  std::vector<Event> events;

 private:
  const int32_t* _frame;
};

// An emitter that notes what it is asked to play and the surface it is set to.
class RecordingEmitter : public eSndEmiter {
 public:
  struct Play {
    std::string sample;  // "" for none
    float volume, pitch;
  };
  eSound* play(eSample* sample, float volume, float pitch, float panOffset) override;
  void setMaterial(int32_t material) override {
    surfaces.push_back(material);
    eSndEmiter::setMaterial(material);
  }
  std::vector<Play> plays;
  std::vector<int32_t> surfaces;
};

// Pad 0 played from a table through the scripted input system and the real
// pad code: each frame takes the last row whose frame has come (sticks -1..1,
// x to the right and y forward; buttons: DirectInput button bits), before
// the scene updates. The input devices are open while it lives.
class ScriptedPad {
 public:
  struct Row {
    int32_t frame;
    float leftX, leftY, rightX, rightY;
    uint32_t buttons;
  };
  explicit ScriptedPad(std::vector<Row> rows);
  ~ScriptedPad();
  ScriptedPad(const ScriptedPad&) = delete;
  ScriptedPad& operator=(const ScriptedPad&) = delete;
  // Sets the row of the frame and polls the devices.
  void play(int32_t frame);

  std::vector<Row> rows;
  eFakeInput fake;
};

class HeroWorldTest : public ::testing::Test {
 protected:
  // The hero's script: its box, an eHistory named history, the given lines
  // (props and further gadgets) at the actor's level, one state Idle.
  static std::string heroScript(const std::string& lines);

  void SetUp() override;
  void TearDown() override;

  // The hero at p (world), bound to the script and begun, with its ENTRY box
  // made as after a level load and its states entered. Call once per test;
  // withEmitter gives it a RecordingEmitter child, prepare runs before it
  // begins (to give it further children).
  // editScript may add to the compiled script before the hero binds it.
  RecordingHero* makeHero(const std::string& lines = "", const ePoint3& p = ePoint3(), bool withEmitter = false,
                          const std::function<void(RecordingHero*)>& prepare = {},
                          const std::function<void(Namespace*)>& editScript = {});
  eHistory* history() const;
  // Moves the hero and its box to p.
  void placeHero(const ePoint3& p);
  // Moves the hero to p with its box made a cube of that half size there.
  void placeHeroInBox(const ePoint3& p, float half);
  // The processed stick as a pad gadget gives it.
  static void holdStick(ePadGadget* pad, float x, float y);
  // frames fixed steps: the carrier moves, the pad (when there is one) plays
  // its row, the scene updates, then during
  // (the test's stand-in for what a movement mode does within the frame)
  // runs with the frame number.
  void step(int32_t frames = 1, const std::function<void(int32_t)>& during = {});
  // The recorded events: "name@frame" joined by blanks, in order, and those
  // whose names begin with a prefix only.
  std::string events(const char* prefix = "") const;
  void clearEvents();

  static constexpr uint32_t kSeed = 0;  // the shared random seed at the start of a test
  eRef<eScene> scene;
  TestLevel* level = nullptr;
  RecordingHero* hero = nullptr;
  RecordingEmitter* emitter = nullptr;
  ScriptedPad* pad = nullptr;  // not owned
  int32_t frame = 0;  // frames stepped
  float time = 0;

 private:
  eScene* _previousScene = nullptr;
  uint32_t _oldSeed = 0;
  uint8_t _oldDebugKeys[256] = {};
  TestLevel* _level = nullptr;
};

// The sound-off device with samples registered by name (no files), for the
// sound a test expects by name; the device is closed and the samples
// released when it goes.
class NamedSamples {
 public:
  explicit NamedSamples(std::initializer_list<const char*> names);
  ~NamedSamples();

 private:
  std::string _oldBackend;
  bool _hadBackend = false;
};
