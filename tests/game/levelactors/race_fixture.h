#pragma once
// Shared by the race and countdown tests: a current scene with the overlay
// "OrthoNode", the solid test font as the default font, a one-language
// table holding the race's and the countdown's tags, a private media folder
// with the frame pictures and the countdown's voices, the manual sound
// back-end, and a hero the game flow answers. The track "raceTrack" is a
// closed circle of radius 500 (a lap is about 3142 long), so that crossing
// its start is a continuous drive; boats are actors under the group
// "course" that stand still on its spline "course.path", the same circle,
// and whose script counts "ZIBWin"/"ZIBLost" in the Floats "wins"/"losses".
// Globals changed here are put back afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "anim/Animate.h"
#include "anim/BezierSplineNode.h"
#include "anim/Spline.h"
#include "app/GameServices.h"
#include "app/ProgramMain.h"
#include "audio/EmitterKinds.h"
#include "audio/SoundDevice.h"
#include "core/Lang.h"
#include "core/lang/Ref.h"
#include "core/lang/TypedMsg.h"
#include "game/levelactors/Motorowki.h"
#include "game/levelactors/ReadySteadyGo.h"
#include "hud/Font.h"
#include "hud/Ortho2D.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Float.h"
#include "jix/Namespace.h"
#include "render/Bitmap.h"
#include "render/bmpio.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "tests/support/language_file.h"
#include "tests/support/search_folders.h"
#include "tools/WavForms.h"
#include "tools/mkfont/FontMaker.h"

// Frame picture colours as bitmap words (red in the lowest byte) and as read back.
constexpr uint32_t kRaceSideColour = 0xFF20C040u, kRaceSideShown = 0x40C020u;
constexpr uint32_t kRaceMiddleColour = 0xFFC04020u;

// A closed circle of radius 500 about the origin from four quarter arcs,
// starting and ending on +x.
inline eBezierSplineNode* raceCircle(const char* name, eGroup* parent) {
  const float r = 500, k = 0.5522847f * r;
  eRef<eSpline3D> s = new eSpline3D;
  for (int32_t i = 0; i <= 4; ++i) {
    const float a = float(M_PI / 2 * i);
    const ePoint3 p(r * std::cos(a), r * std::sin(a), 0), d(-std::sin(a), std::cos(a), 0);
    s->addKnot(p, p - d * k, p + d * k, eString());
  }
  s->computeLength();
  eBezierSplineNode* node = new eBezierSplineNode;
  node->setName(eString(name));
  node->_splines.append(s);
  parent->attachChild(node, -1);
  return node;
}

// The scene's ambient emitter: notes the samples it is asked to play.
class RaceVoiceLog : public eSndEmiterAmb {
 public:
  eSound* play(eSample* sample, float, float, float) override {
    played.push_back(sample);
    return nullptr;
  }
  std::vector<eSample*> played;
};

class RaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFont = defaultFont;
    defaultFont = font.get();
    savedLang = theLang;
    const std::string file = englishLanguageFile({
        {"wyscig_wrong_way", "WRONG WAY"},
        {"wyscig_try_again", "TRY AGAIN"},
        {"race_lap", "LAP"},
        {"race_place", "PLACE"},
        {"misc_ready", "READY"},
        {"misc_steady", "STEADY"},
        {"misc_go", "GO"},
    });
    theLang.loadMemory("lang.ini", file.data(), int32_t(file.size()));

    ASSERT_TRUE(folders.enter("race"));
    std::filesystem::create_directories(folders.root() + "misc/powerbars");
    tgaSave((folders.root() + "misc/powerbars/ramka_prawa.tga").c_str(), solid(kRaceSideColour));
    tgaSave((folders.root() + "misc/powerbars/ramka_srodkowa_bieg.tga").c_str(), solid(kRaceMiddleColour));
    std::filesystem::create_directories(folders.root() + "sound/voices_en/firefly");
    int16_t level = 1000;
    for (const char* voice : {"ready.wav", "steady.wav", "go.wav"})
      writeLevelWav(folders.root() + "sound/voices_en/firefly/" + voice, level += 1000, 220, false);
    const char* old = getenv("ZIB2_SOUND");
    hadBackend = old != nullptr;
    if (old) oldBackend = old;
    setenv("ZIB2_SOUND", "manual", 1);
    eAudio::initSoundDevice(0);

    eScene::setCurrent(scene);
    overlay->setName(eString("OrthoNode"));
    overlay->attachTo(scene, -1);
    voices->setName(eString("&SceneAmbSndEmtr"));
    voices->attachTo(scene, 0);
    course = new eGroup(eString("course"), scene);
    raceCircle("course.path", course);
    track = raceCircle("raceTrack", scene);
    hero() = new eTransform(eString("hero"), scene);
    theGameFlowHooks.getHero = [] { return static_cast<eNode*>(hero()); };
    placeHero(0.1f);
    eMotorowki::resetRace();
  }
  void TearDown() override {
    for (Actor* actor : begun) actor->end();
    begun.clear();
    theGameFlowHooks = savedFlow;
    hero() = nullptr;
    eMotorowki::resetRace();
    if (voices) voices->played.clear();
    eAudio::releaseAllSamples();
    eAudio::shutdownSoundDevice();
    if (hadBackend)
      setenv("ZIB2_SOUND", oldBackend.c_str(), 1);
    else
      unsetenv("ZIB2_SOUND");
    Cache::clear();
    folders.leave();
    theLang = savedLang;
    defaultFont = previousFont;
  }

  static eRef<eBitmap> solid(uint32_t colour) {
    eRef<eBitmap> bitmap = new eBitmap(4, 4, eBitmap::RGBA8);
    bitmap->clear(colour);
    return bitmap;
  }
  // A boat under "course" standing at parameter t of its path (speed 0, no
  // gravity), bound to the track by its script's "go"; lines go into its
  // script, raceLines into its state "Race", which declares the race gadget
  // too when inRace (as the levels do), else the actor does.
  eMotorowki* boat(const char* name, float playerID, bool processHero, float t, const std::string& lines = "",
                   const std::string& raceLines = "", bool inRace = false) {
    Actor* actor = new Actor(eString(name), course);
    const std::string gadget = "  gadget eMotorowki race\n  prop race.speed = 0 prop race.useGravity = false\n"
                             "  prop race.playerID = " + std::to_string(playerID) + "\n  prop race.processHero = " +
                             (processHero ? "true" : "false") + "\n";
    const std::string bind = "  when me.go() race.setTrackSpline(track)\n";
    const std::string script =
        "?actor Boat {\n  gadget Float wins gadget Float losses\n" + (inRace ? "" : gadget) + lines +
        "\n  node eBezierSplineNode track (\"../../raceTrack\")\n" + (inRace ? "" : bind) +
        "  when me.ZIBWin() wins.inc\n  when me.ZIBLost() losses.inc\n"
        "  default state Race { " + (inRace ? gadget + bind : "") + raceLines + " }\n  state win { }\n}\n";
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    EXPECT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    begun.push_back(actor);
    actor->reset(nullptr);
    eMotorowki* race = static_cast<eMotorowki*>(actor->findGadget(&eMotorowki::typeInfo));
    // On its place before the track is bound: the boat measures where its
    // actor stood after the tick before.
    race->_parameter = t;
    tick(race, 0);
    tell(actor, "go");
    return race;
  }
  static int32_t tell(eObject* to, const char* name) {
    eRef<eMsg> m = new eMsg(eString(name));
    return to->handleMessage(m);
  }
  // The hero at the track's point of parameter t, moved along the track's
  // direction there by ahead (negative: behind).
  void placeHero(float t, float ahead = 0) {
    const ePoint3 at = track->getPoint(t) + track->getTangent(t).normalized() * ahead;
    hero()->_local.position = hero()->_world.position = at;
  }
  // One tick of the gadget at time step dt, the actor's world transform
  // brought up to date.
  static void tick(Gadget* gadget, float dt = 1) {
    Actor* actor = gadget->_owner;
    actor->player()->_lastStep = dt;
    gadget->update(*actor->player());
    actor->computeWorld();
  }
  static float counted(Gadget* gadget, const char* name) {
    for (const eRef<Gadget>& g : gadget->_owner->_gadgets)
      if (g && g->_name.equalsText(name)) return eKindCast<Float>(g.get())->_value;
    return -1;
  }
  // The alpha of a field's first glyph.
  static float alphaOf(eTextField* field) { return field->colors(field->current())[0].w; }
  // Whether the field shows the text: the same glyph quads (within 0.001) as
  // a field of the same capacity, position and size given that text, each
  // with the same glyph's picture (the solid font's glyphs all look alike:
  // only their places in the atlas tell the letters apart).
  static ::testing::AssertionResult shows(eTextField* field, const char* text, float x, float y, float size) {
    eRef<eTextField> expected = new eTextField(field->capacity());
    expected->setPosition(x, y);
    expected->setSize(size);
    expected->setText(eString(text));
    if (field->glyphCount() != expected->glyphCount())
      return ::testing::AssertionFailure() << field->glyphCount() << " glyphs, not " << expected->glyphCount();
    for (int32_t k = 0; k < 4 * field->glyphCount(); ++k) {
      const ePoint4 a = field->vertices(field->current())[k], b = expected->vertices(expected->current())[k];
      if (std::fabs(a.x - b.x) > 1e-3f || std::fabs(a.y - b.y) > 1e-3f)
        return ::testing::AssertionFailure() << "vertex " << k << " at " << a.x << ", " << a.y;
      if (!(field->texCoords(field->current())[k] == expected->texCoords(expected->current())[k]))
        return ::testing::AssertionFailure() << "glyph " << k / 4 << " shows another letter";
    }
    return ::testing::AssertionSuccess();
  }

  eRef<eFont> font = fontmaker::makeSolidFont();
  eRef<eRefCounter> previousFont;
  eLang savedLang;
  SearchFolders folders;
  bool hadBackend = false;
  std::string oldBackend;
  eKeepCurrentScene keepScene;
  eRef<eScene> scene = new eScene;
  eRef<eOrtho2D> overlay = new eOrtho2D;
  eRef<RaceVoiceLog> voices = new RaceVoiceLog;
  eGroup* course = nullptr;
  eBezierSplineNode* track = nullptr;
  eGameFlowHooks savedFlow = theGameFlowHooks;
  std::vector<Actor*> begun;

  static eTransform*& hero() {
    static eTransform* current = nullptr;
    return current;
  }
};
