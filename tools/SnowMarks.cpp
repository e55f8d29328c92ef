#include "tools/SnowMarks.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "anim/ComponentCtrl.h"
#include "anim/LeafCtrl.h"
#include "anim/Track.h"
#include "audio/EmitterKinds.h"
#include "audio/SoundCtrl.h"
#include "jix/Actor.h"
#include "render/Material.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "tools/DemoMedia.h"
#include "tools/DemoNpcMedia.h"
#include "tools/FlowMedia.h"
#include "tools/GameMedia.h"
#include "tools/HeroFigure.h"
#include "tools/WavForms.h"

namespace demo {
namespace {

// The feet, either side of the body's middle, a little over the sole.
constexpr float kFootSide = 10, kFootHeight = 2;
// The footprint: a flat unlit sole of one colour, half 6 by 10.
constexpr uint32_t kPrintColour = rgb(70, 90, 150);
// The general hero's push: 5 a tick over a stride of 30 ticks.
constexpr float kPushTicks = 30, kPushStride = 5 * kPushTicks;
// The speed-up power's run, a tick: twice the walk's.
constexpr float kSpeedUpPace = 30;
// The speed-up pickup on the race ground, east of the platform, and the
// flying helmet's north of where the run ends, off the race's outer lane,
// at the hero's chest.
constexpr float kSpeedUpX = 5627, kSpeedUpY = 217, kPowerZ = -180;
constexpr float kHelmetX = 6214, kHelmetY = 450, kHelmetZ = kPowerZ + 60;
// The finish ground from the race ground's north edge, its fence's gate at
// the helmet, the finish line across it.
constexpr float kFenceY = 460, kGateHalf = 60, kFinishX = 6200, kFinishY = 3000;
// The clock's place: on the field's west side, its face toward +X.
constexpr float kClockX = -560, kClockY = 900, kClockZ = -70;
// The flake's perch it circles, beside the clock, and its keeper's post
// behind it; the flake rises 60 over the perch in 50 ticks.
constexpr float kPerchX = -560, kPerchY = 1000, kPerchZ = -40;
constexpr float kFlakeKeeperY = 1060;
// The bell west of the perch: its cup bobs 10 up and back over the 60
// ticks of its ring, struck high at tick 10 of each round and low at 40.
// Its emitter is heard from 1500 away (the radii meet twice the distance):
// from the hero's start, not from the board's slope.
constexpr float kBellX = -620, kBellY = 1000;
constexpr float kBellTicks = 60, kBellCupZ = 90;
constexpr float kBellNear = 200, kBellFar = 3000;

ePivot* pivot(const char* name, eGroup* parent, const ePoint3& at) {
  ePivot* p = new ePivot(eString(name), parent);
  eSRP place = eSRP::identity();
  place.position = at;
  p->setLocal(place);
  return p;
}

// The general hero's figure, push stride, hand and wake, its speed-up's
// run, with two feet the prints are pressed under and an omni emitter the steps play on (full within 200,
// silent past 1500).
bool writeHeroMesh(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<Actor> hero = new Actor(eString("zib"), nullptr);
  hero->_flags |= NF_CTRL_AS_CHANGE;
  addHeroFigure(hero.get(), kPushStride / kPushTicks, kSpeedUpPace);
  pivot("hand", hero.get(), ePoint3(0, -50, 70));
  new eNode(eString("+killwasser"), hero.get());
  pivot("footL", hero.get(), ePoint3(-kFootSide, 0, kFootHeight));
  pivot("footR", hero.get(), ePoint3(kFootSide, 0, kFootHeight));
  eSndEmiterOmni* steps = new eSndEmiterOmni(200, 1500);
  steps->setName(eString("stepEmiter"));
  hero->attachChild(steps, -1);
  return writeArchive(folder, "build/win32/characters/zib/snowZib.ea", hero.get());
}

// Short bursts of noise for each step sample and its every variant (the
// sample registry loads them all with it): the soft ground's duller than
// snow's, wood's, stone's and metal's ringing tones; and the bell's two
// clear strokes.
bool writeSteps(const std::string& folder) {
  const struct {
    const char* name;
    float hz, noise;
  } steps[] = {{"stepSoft1", 0, 1},    {"stepSoft2", 0, 1},     {"stepSnow1", 0, 0.8f}, {"stepSnow2", 0, 0.8f},
               {"stepWood1", 300, 0.3f}, {"stepWood2", 330, 0.3f}, {"stepStone1", 900, 0.2f},
               {"stepStone2", 950, 0.2f}, {"stepMetal1", 1500, 0.1f}, {"stepMetal2", 1600, 0.1f},
               {"stepSand1", 0, 0.9f},   {"stepSand2", 0, 0.9f},    {"bellHigh", 1320, 0.02f},
               {"bellLow", 880, 0.02f}};
  uint32_t seed = 65;
  for (const auto& s : steps) {
    std::vector<int16_t> samples(2205);
    for (size_t i = 0; i < samples.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      const float noise = float(int32_t(seed >> 16 & 0x7FFF) - 16384) / 16384;
      const float tone = std::sin(2 * float(M_PI) * s.hz * float(i) / 22050);
      const float envelope = float(samples.size() - i) / float(samples.size());
      samples[i] = int16_t(8000 * envelope * (s.noise * noise + (1 - s.noise) * tone));
    }
    WavSpec wav;
    wav.data = pcm16(samples);
    const std::vector<uint8_t> bytes = wavBytes(wav);
    if (!writeMediaFile(folder, (std::string("sound/zib/") + s.name + ".wav").c_str(), Bytes(bytes.begin(), bytes.end())))
      return false;
  }
  return true;
}

// The clock: a white face across +X with the three hands and their mirror
// twins on its two sides, each a thin bar from the face's middle.
bool writeClock(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> clock = new eGroup(eString("snowClock"), nullptr);
  flatBox("clockPost", clock, rgb(110, 75, 45), ePoint3(6, 6, 60));
  ePivot* face = pivot("clockFace", clock, ePoint3(0, 0, 120));
  flatBox("clockDisc", face, rgb(245, 245, 235), ePoint3(2, 40, 40));
  const struct {
    const char* name;
    float x, length;
    uint32_t colour;
  } hands[] = {{"+Sekundy", 3, 36, rgb(200, 30, 30)},       {"+Minuty", 4, 32, rgb(20, 20, 20)},
               {"+Godziny", 5, 22, rgb(20, 20, 20)},        {"+SekundyLustro", -3, 36, rgb(200, 30, 30)},
               {"+MinutyLustro", -4, 32, rgb(20, 20, 20)}, {"+GodzinyLustro", -5, 22, rgb(20, 20, 20)}};
  for (const auto& h : hands) flatBox("clockHand", pivot(h.name, face, ePoint3(h.x, 0, 40)), h.colour,
                                      ePoint3(1, 1.5f, h.length / 2));
  return writeArchive(folder, "build/win32/objects/snowClock.ar", clock.get());
}

// The flake: a small pale cube its keeper's curve gadget flies once round
// the perch, 20 ticks after the level starts, up to 60 over it.
bool writeFlake(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> flake = new eGroup(eString("snowFlake"), nullptr);
  flatBox("snowFlakeBody", flake, rgb(200, 230, 255), ePoint3(3, 3, 3));
  return writeArchive(folder, "build/win32/objects/snowFlake.ar", flake.get()) &&
         writeBoxProp(folder, {"snowFlakeKeeper", "snowFlakeKeeper", "snowFlakeKeeperBody", rgb(90, 60, 40),
                               ePoint3(4, 4, 30)});
}

// The bell: a post, the cup on its bobbing transform and, under the cup,
// the emitter whose sound keys the ring track strikes; the ring is the
// script's one state's track.
bool writeBell(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<Actor> bell = new Actor(eString("snowBell"), nullptr);
  flatBox("bellPost", bell.get(), rgb(110, 75, 45), ePoint3(4, 4, 40));
  eTransform* cup = placedTransform("bellCup", bell.get(), ePoint3(0, 0, kBellCupZ));
  flatBox("bellCupBody", cup, rgb(220, 180, 60), ePoint3(10, 10, 10));
  eRef<eLeafCtrl<ePoint3Key>> bob = new eLeafCtrl<ePoint3Key>;
  bob->_outOfRangeBefore = bob->_outOfRangeAfter = ORT_LOOP;
  for (const float t : {0.0f, kBellTicks / 2, kBellTicks}) {
    ePoint3Key key;
    key.time = t;
    key.value = ePoint3(0, 0, kBellCupZ + (t == kBellTicks / 2 ? 10 : 0));
    bob->_keys.append(key);
  }
  eSRPCombineCtrl* combine = new eSRPCombineCtrl;
  combine->setPosCtrl(bob.get());
  cup->setSRPCtrl(combine);
  eRef<eSoundCtrl> strokes = new eSoundCtrl;
  strokes->_end = kBellTicks;
  for (const auto& [t, wave] : {std::pair<float, const char*>{10, "zib\\bellHigh.wav"}, {40, "zib\\bellLow.wav"}}) {
    eSoundKey key;
    key.time = t;
    key.sampleName = wave;
    strokes->_keys.append(key);
  }
  eSndEmiterOmni* emitter = new eSndEmiterOmni(kBellNear, kBellFar);
  emitter->setName(eString("bellEmiter"));
  emitter->addController(strokes.get());
  cup->attachChild(emitter, -1);
  bell->addTrack(new eTrack(eString("ring"), 0, kBellTicks, LT_REPEAT));
  return writeArchive(folder, "build/win32/characters/snowBell/snowBell.ea", bell.get());
}

// A power-up pickup: a cube of the colour and half size that gives the
// power once when the hero touches its sphere.
bool writePowerPickup(const std::string& folder, const std::string& name, uint32_t colour, float half) {
  return writeBoxProp(folder, {name.c_str(), name.c_str(), (name + "Body").c_str(), colour, ePoint3(half, half, half)});
}

}  // namespace

void addSnowClock(eGroup* lit) {
  placeObject(lit, "speedUp", "scripts/snowSpeedUp.def", ePoint3(kSpeedUpX, kSpeedUpY, kPowerZ));
  placeObject(lit, "flyingHelmet", "scripts/snowHelmet.def", ePoint3(kHelmetX, kHelmetY, kHelmetZ));
  placeObject(lit, "snowClock", "scripts/snowClock.def", ePoint3(kClockX, kClockY, kClockZ));
  placedTransform("snowPerch", lit, ePoint3(kPerchX, kPerchY, kPerchZ));
  placeObject(lit, "snowFlakeKeeper", "scripts/snowFlakeKeeper.def", ePoint3(kPerchX, kFlakeKeeperY, kClockZ));
  placeObject(lit, "snowBell", "scripts/snowBell.def", ePoint3(kBellX, kBellY, kClockZ));
}

void addSnowFinish(eGroup* lit, int32_t index, const FinishPlace* elsewhere) {
  const eRef<eMaterial> snow = checkerMaterial("finishSnow", rgb(240, 244, 252), rgb(196, 214, 244), 16);
  snow->_surface.soundTag = kSnowTag;
  const eRef<eMaterial> drift = checkerMaterial("fenceDrift", rgb(230, 236, 250), rgb(214, 224, 246), 4);
  solidBlock("finishGround", lit, snow, ePoint3(kFinishX - 600, kFenceY, kPowerZ - 40),
             ePoint3(kFinishX + 600, kFinishY + 500, kPowerZ));
  // Higher than a jump: the way on is the helmet's gate.
  solidBlock("fenceWest", lit, drift, ePoint3(kFinishX - 600, kFenceY, kPowerZ),
             ePoint3(kHelmetX - kGateHalf, kFenceY + 30, kPowerZ + 300));
  solidBlock("fenceEast", lit, drift, ePoint3(kHelmetX + kGateHalf, kFenceY, kPowerZ),
             ePoint3(kFinishX + 600, kFenceY + 30, kPowerZ + 300));
  addFinish(lit, index, elsewhere ? *elsewhere : finishAt(kFinishY, kPowerZ, kFinishX));
}

bool writeSnowMarks(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> print = new eGroup(eString("footprint"), nullptr);
  flatBox("footprintSole", print, kPrintColour, ePoint3(6, 10, 0.5f));
  return writeHeroMesh(folder) && writeArchive(folder, "build/win32/zibFootPrint.ar", print.get()) &&
         writeSteps(folder) && writeClock(folder) &&
         writePowerPickup(folder, "snowSpeedUp", rgb(250, 210, 40), 12) &&
         writePowerPickup(folder, "snowHelmet", rgb(160, 40, 40), 8) &&
         writeFlake(folder) && writeBell(folder);
}

}  // namespace demo
