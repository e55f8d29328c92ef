// Loading and leaving levels through the product application: the order of
// a level's pack recorded from loose files, the load from that pack, the
// deferred commands and the load test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "app/SaveGame.h"
#include "audio/Sample.h"
#include "audio/SoundGadget.h"
#include "core/io/Archive.h"
#include "core/io/FS.h"
#include "core/io/MemoryCard.h"
#include "core/io/Paths.h"
#include "core/lang/Exception.h"
#include "core/lang/TypedMsg.h"
#include "hud/FadeSpriteHooks.h"
#include "hud/Ortho2D.h"
#include "hud/UI.h"
#include "jix/Actor.h"
#include "jix/Namespace.h"
#include "jix/ScriptWarnings.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "render/bmpio.h"
#include "scene/DebugKeys.h"
#include "scene/LevelPrep.h"
#include "scene/Proxy.h"
#include "tests/support/death_output.h"
#include "tests/support/stream_capture.h"
#include "tests/support/test_folder.h"
#include "tests/zib2game/gamelet_fixture.h"
#include "tools/WavForms.h"
#include "tools/mkmidi/MidiWriter.h"
#include "tools/mksf2/SfWriter.h"
#include "tools/pack/PackWriter.h"
#include "zib2/game/SaveRecord.h"
#include "zib2/menu/Menu.h"

namespace {

// What a level load asks for, in order: the pack's items.
const std::vector<std::string> kLevelOrder = {
    "levels/t2/loading.bmp",
    "misc/powerBars/loading_bar.tga",
    "levels/t2/misc.ini",
    "misc/demo_pc_ml/zib_small_logo.tga",
    "build/win32/t2.ar",
    "characters/zib/scripts/Tovik.def",
    // The menu node's sounds and compiled pictures.
    "sound/mnu_move.wav",
    "sound/mnu_entr.wav",
    "sound/mnu_app.wav",
    "sound/mnu_cheat.wav",
    "menu/compiled/projekt_selectBar_tga.em",
    "menu/compiled/projekt_separationBar_tga.em",
    "menu/compiled/projekt_separationBarV_tga.em",
    "menu/compiled/projekt_gradient_tga.em",
    "menu/compiled/projekt_background_tga.em",
    "menu/compiled/projekt_cloud_01_tga.em",
    "menu/compiled/projekt_cloud_02_tga.em",
    "scripts\\userInterface.def",
    // The music counter's preview, as the option controls get the menu's emitter.
    "sound/mnu_music.wav",
    "objects/px_simple_occ.TXT",  // raw levels only: proxy instancing
    // The music manager's bank and the empty song of each of the five slots.
    "music\\levels.sf2",
    "music\\empty.mid",
    "music\\empty.mid",
    "music\\empty.mid",
    "music\\empty.mid",
    "music\\empty.mid",
    // The HUD's icons as it begins: the glove's two layers and the counters'.
    "misc/medal.ar",
    "misc/medal.ar",
    "misc/medal.ar",
    "misc/bumerang.ar",
    "misc/krysztaly.ar",
    "misc/skarb.ar",
    "misc/gwiazdka.ar",
    "misc/zegar.ar",
};

// Every menu picture a level may load: the menu node's and a hub's.
const std::vector<const char*> kMenuPictures = {
    "projekt/selectBar.tga",  "projekt/separationBar.tga", "projekt/separationBarV.tga", "projekt/gradient.tga",
    "projekt/background.tga", "projekt/cloud_01.tga",      "projekt/cloud_02.tga",       "levels/level1.bmp",
    "projekt/lata.tga",       "levels/lock.tga"};

// A hero whose one speech line is loaded from the level's language section.
const char* const kSpeakingHero =
    "actor Tovik {\n"
    "  gadget eSnd line\n"
    "  prop line.wave = \"voices/speech/firefly_22.wav\"\n"
    "  prop line.isSpeech = true\n"
    "  default state Idle {\n"
    "  }\n"
    "}\n";

// The lines of a recorded list.
std::vector<std::string> levelFileLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string readLevelFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class GameletLevelTest : public GameletTest {
 protected:
  void SetUp() override {
    GameletTest::SetUp();
    // Leaving a level saves, which names save slot 0.
    std::memcpy(savedSlotNames, eSaveMenuGroup::slotNames, sizeof savedSlotNames);
    std::memcpy(savedSlotSizes, eSaveMenuGroup::slotSizes, sizeof savedSlotSizes);
    folders.leave();
    ASSERT_TRUE(folders.enter("gamelet-level", "save/", "media/"));
    media = folders.root() + "media/";
    // The hub first: the return level is 2.
    writeLevelsTable({"21_ladownia", "t2", "t3"});
    for (const char* level : {"21_ladownia", "t2", "t3"}) writeLevel(level, "raw level", false);
    make();
    gamelet->_recordLevelOrder = false;
    StreamCapture out(std::cout), log(std::clog);
    testing::internal::CaptureStdout();
    gamelet->init();
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    {
      // Leaving a level on the way out saves the game, which logs.
      StreamCapture out(std::cout), log(std::clog);
      testing::internal::CaptureStdout();
      delete gamelet;
      gamelet = nullptr;
      testing::internal::GetCapturedStdout();
    }
    std::memcpy(eSaveMenuGroup::slotNames, savedSlotNames, sizeof savedSlotNames);
    std::memcpy(eSaveMenuGroup::slotSizes, savedSlotSizes, sizeof savedSlotSizes);
    GameletTest::TearDown();
  }
  void writeLevelsTable(std::initializer_list<const char*> names) {
    std::string text = "; the table\n";
    for (const char* name : names) text += std::string("+level:\"") + name + "\"\n";
    writeMedia("levels.ini", text, true);
    writeMedia("items.ini", "; no items\n", true);
  }
  void writeMedia(const std::string& name, std::string text, bool scrambled = false) {
    if (scrambled) scrambleBytes(text.data(), int32_t(text.size()));
    std::filesystem::create_directories(std::filesystem::path(media + name).parent_path());
    std::ofstream(media + name, std::ios::binary) << text;
  }
  void writePicture(const std::string& name, bool tga) {
    std::filesystem::create_directories(std::filesystem::path(media + name).parent_path());
    const eRef<eBitmap> picture = new eBitmap(4, 4, eBitmap::RGBA8);
    for (int32_t i = 0; i < 64; ++i) picture->_pixels[i] = 255;
    if (tga)
      tgaSave((media + name).c_str(), picture.get());
    else
      bmpSave((media + name).c_str(), picture.get());
  }
  // A level: its pictures, misc.ini, the hero and interface scripts, the
  // menu's and the HUD's pictures and a scene with a player start,
  // optionally with a "global_env" actor.
  void writeLevel(const std::string& name, const char* description, bool globalEnv) {
    writePicture("levels/" + name + "/loading.bmp", false);
    for (const char* sound : {"mnu_move", "mnu_entr", "mnu_app", "mnu_cheat", "mnu_music"}) {
      WavSpec wav;
      wav.data = pcm16({0, 1000, 0, -1000});
      const std::vector<uint8_t> bytes = wavBytes(wav);
      writeMedia(std::string("sound/") + sound + ".wav", std::string(bytes.begin(), bytes.end()));
    }
    std::filesystem::create_directories(media + "menu/compiled");
    for (const char* name : kMenuPictures) {
      const eRef<eBitmap> bitmap = new eBitmap(4, 4, eBitmap::RGBA8);
      bitmap->clear(0xFFFFFFFFu);
      const eRef<eMaterial> picture = eMenu::makeMenuMaterial(bitmap.get());
      const std::string path = media + "menu/compiled/" + eMenu::compiledName(name).c_str() + ".em";
      ASSERT_TRUE(eArchive::saveObject(path.c_str(), picture.get(), 137, false));
    }
    writeMedia("scripts/userInterface.def", "actor UserInterface {\n  gadget eUI hud\n  default state Idle {\n  }\n}\n");
    std::filesystem::create_directories(media + "misc");
    for (const char* icon : {"medal", "bumerang", "krysztaly", "skarb", "gwiazdka", "zegar"}) {
      const eRef<eBitmap> bitmap = new eBitmap(4, 4, eBitmap::RGBA8);
      bitmap->clear(0xFF00FFFFu);
      ASSERT_TRUE(eArchive::saveObject((media + "misc/" + icon + ".ar").c_str(), bitmap, 137, false));
    }
    writePicture("misc/powerBars/loading_bar.tga", true);
    writePicture("misc/demo_pc_ml/zib_small_logo.tga", true);
    writeMedia("levels/" + name + "/misc.ini", "heroScript = Tovik\n");
    // The level's music: the default bank and the empty song of every slot.
    const std::vector<uint8_t> bank = sf2::bytes(sf2::projectBank(100));
    writeMedia("music/levels.sf2", std::string(bank.begin(), bank.end()));
    midi::Song song;
    midi::finish(song, 960);
    const std::vector<uint8_t> empty = midi::bytes(song);
    writeMedia("music/empty.mid", std::string(empty.begin(), empty.end()));
    writeMedia("objects/px_simple_occ.TXT", "barrel\n");
    writeMedia("characters/zib/scripts/Tovik.def", "actor Tovik {\n  default state Idle {\n  }\n}\n");
    eKeepCurrentScene keep;
    eRef<eScene> level = new eScene;
    level->_description = eString(description);
    eProxy* start = new eProxy;
    start->setName(eString("zib01"));
    start->_category = eProxy::HERO;
    level->attachChild(start, -1);
    if (globalEnv) {
      Actor* env = new Actor(eString("global_env"), level);
      env->_script = new Namespace(eString("Env"));
    }
    eArchive ar;
    ar.beginSave(137, false);
    eObject* root = level.get();
    ar.serializeObject(&root);
    ar.SaveClose();
    std::filesystem::create_directories(media + "build/win32");
    std::ofstream(media + "build/win32/" + name + ".ar", std::ios::binary)
        .write(reinterpret_cast<const char*>(ar.data()), ar.length());
  }
  void packLevel(const std::string& name, std::vector<std::string> order, std::vector<std::string> language = {}) {
    std::vector<PackSection> sections;
    if (!language.empty()) sections.push_back({"en", itemsFromNames(media, language)});
    const std::vector<uint8_t> pack = buildPack(name, itemsFromNames(media, order), sections);
    std::ofstream(media + name + ".PAK", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), std::streamsize(pack.size()));
  }
  std::vector<std::string> orderFor(const std::string& name) {
    std::vector<std::string> order;
    for (std::string item : kLevelOrder) {
      const size_t at = item.find("t2");
      if (at != std::string::npos) item.replace(at, 2, name);
      order.push_back(item);
    }
    return order;
  }
  // Loads the level; what went to standard output.
  std::string load(int32_t level) {
    StreamCapture out(std::cout), log(std::clog);
    testing::internal::CaptureStdout();
    try {
      gamelet->loadLevel(level);
    } catch (const eException& e) {
      const std::string captured = testing::internal::GetCapturedStdout();
      ADD_FAILURE() << e.message().c_str() << "\n" << captured;
      return captured;
    }
    return out.text() + testing::internal::GetCapturedStdout();
  }

  std::string media;
  char savedSlotNames[eSaveMenuGroup::kSlots][eSaveMenuGroup::kSlotNameSize];
  int32_t savedSlotSizes[eSaveMenuGroup::kSlots];
};

TEST_F(GameletLevelTest, ALoadRecordsThePackOrderAndLoadsFromThatPack) {
  gamelet->_recordLevelOrder = true;
  load(2);
  const std::string recorded = readLevelFile(folders.root() + "save/t2.order");
  std::string wanted;
  for (const std::string& name : kLevelOrder) wanted += name + "\n";
  EXPECT_EQ(recorded, wanted);
  EXPECT_FALSE(std::filesystem::exists(folders.root() + "save/t2.en.order")) << "no speech: no language section";

  gamelet->_recordLevelOrder = false;
  packLevel("t2", kLevelOrder);
  const std::string out = load(2);
  EXPECT_FALSE(eFS::isGroupOpen());
  const size_t compile = out.find(".compile."), begin = out.find(".begin."), verify = out.find(".verify.");
  EXPECT_LT(compile, begin);
  EXPECT_LT(begin, verify);
  EXPECT_NE(verify, std::string::npos) << out;
  EXPECT_EQ(gamelet->_loadedLevel, 2);
  EXPECT_EQ(theGame.getCurrentLevel(), 1) << "the session of the zero-based level";
  ASSERT_NE(gamelet->getObserver(), nullptr);
  EXPECT_EQ(gamelet->getObserver()->_near, 16);
  // The interface's overlay is drawn last, the observer before it.
  eScene* scene = gamelet->_scene;
  ASSERT_NE(gamelet->_uiRoot, nullptr);
  EXPECT_EQ(scene->childAt(scene->childCount() - 1), gamelet->_uiRoot.get());
  EXPECT_EQ(gamelet->_uiRoot->getName(), eString("OrthoNode"));
  EXPECT_EQ(scene->childAt(scene->childCount() - 2), gamelet->getObserver());
  // The interface actor under it, renamed by its HUD gadget as that began.
  ASSERT_NE(gamelet->_uiActor, nullptr);
  EXPECT_EQ(gamelet->_uiActor->getParent(), gamelet->_uiRoot.get());
  EXPECT_EQ(gamelet->_uiActor->getName(), eString("UserInterfaceGadget"));
  EXPECT_TRUE(gamelet->_uiActor->hasFlag(NF_INIT_ENABLED));
  ASSERT_NE(gamelet->_uiActor->findGadget(&eUI::typeInfo), nullptr);
  EXPECT_EQ(thePresentationHooks.findFirstOrtho2D(scene), gamelet->_uiRoot.get());
  ASSERT_NE(gamelet->getHero(), nullptr);
  EXPECT_EQ(gamelet->getHero()->_parent, gamelet->_scene.get()) << "no global_env: the scene";
  EXPECT_FALSE(gamelet->_loadingScreenOn);
  EXPECT_TRUE(gamelet->_logo);
  // The menu node under its own overlay group, outside the scene.
  ASSERT_NE(theMenu, nullptr);
  EXPECT_EQ(theMenu, gamelet->_menu.get());
  EXPECT_EQ(theMenu->getParent(), gamelet->_menuRoot.get());
  EXPECT_EQ(gamelet->_menuRoot->getParent(), nullptr);
  // The storage checked; the no-pad page pauses in context 0, the main menu does not in 1.
  EXPECT_EQ(gamelet->_mainMenu._state, eBootMenu::kUsable);
  EXPECT_EQ(theMenu->context(0)._root, &gamelet->_noPadMenu);
  EXPECT_TRUE(theMenu->context(0)._pausesGame);
  EXPECT_EQ(theMenu->context(1)._root, &gamelet->_mainMenu);
  EXPECT_FALSE(theMenu->context(1)._pausesGame);
  EXPECT_FALSE(theMenu->isActive());
  EXPECT_EQ(gamelet->_noPadMenu._bootMenu, &gamelet->_bootMenu);
  // The option controls play on the menu's emitter; the preview is loaded.
  for (const eMenuItemGroup* control : std::initializer_list<const eMenuItemGroup*>{
           &gamelet->_musicVolumeCounter, &gamelet->_soundVolumeCounter, &gamelet->_vibrationSwitch,
           &gamelet->_soundModeSwitch})
    EXPECT_EQ(control->_soundEmitter, theMenu->_emitter.get());
  EXPECT_NE(gamelet->_musicVolumeCounter._previewSample, nullptr);
}

TEST_F(GameletLevelTest, SpeechComesFromThePacksLanguageSection) {
  writeMedia("characters/zib/scripts/Tovik.def", kSpeakingHero);
  WavSpec spec;
  spec.data = pcm16(std::vector<int16_t>(2205, 9000));
  const std::vector<uint8_t> wav = wavBytes(spec);
  writeMedia("sound/voices_en/speech/firefly_22pc.wav", std::string(wav.begin(), wav.end()));
  gamelet->_recordLevelOrder = true;
  load(2);
  std::string common;
  for (const std::string& name : kLevelOrder) common += name + "\n";
  EXPECT_EQ(readLevelFile(folders.root() + "save/t2.order"), common) << "the speech line is not in the common part";
  const std::string speech = readLevelFile(folders.root() + "save/t2.en.order");
  EXPECT_EQ(speech, "sound/voices_en\\speech\\firefly_22pc.wav\n");

  // The pack as mkpack builds it from the two lists; the loose file goes, so
  // the line can only come from the pack.
  for (const char* level : {"t2", "t3"}) packLevel(level, orderFor(level), levelFileLines(speech));
  std::filesystem::remove(media + "sound/voices_en/speech/firefly_22pc.wav");
  gamelet->_recordLevelOrder = false;
  load(2);
  EXPECT_FALSE(eFS::isGroupOpen());
  Actor* hero = eKindCast<Actor>(gamelet->getHero());
  ASSERT_NE(hero, nullptr);
  eSnd* line = nullptr;
  for (const eRef<Gadget>& g : hero->_gadgets)
    if (eSnd* s = eKindCast<eSnd>(g.get())) line = s;
  ASSERT_NE(line, nullptr);
  ASSERT_NE(line->getSpeechSample(), nullptr);
  EXPECT_STREQ(line->getSpeechSample()->getName().c_str(), "voices_en\\speech\\firefly_22pc.wav");
  EXPECT_GT(line->getSpeechSample()->getEnvelopeCount(), 0);

  // An actor made during play begins its line after the load and goes
  // before the next one: the next load must not touch it.
  {
    eRef<eRefCounter> made = Actor::load("characters/zib/scripts/Tovik.def");
    Actor* talker = eKindCast<Actor>(made.get());
    ASSERT_NE(talker, nullptr);
    gamelet->_scene->attachChild(talker, -1);
    talker->begin();
    EXPECT_EQ(eSnd::pendingSpeechCount(), 1);
    talker->detachFromParent();
  }
  EXPECT_EQ(eSnd::pendingSpeechCount(), 0);
  load(3);
  EXPECT_EQ(gamelet->_loadedLevel, 3);
}

TEST_F(GameletLevelTest, ACompiledLevelUnderAGlobalEnvironment) {
  writeLevel("t3", "t3.COMPILED.", true);
  writeMedia("levels/t3/misc.ini", "heroScript = Tovik\nnearPlane = 4\nfarPlane = 900\n");
  packLevel("t3", orderFor("t3"));
  const std::string out = load(3);
  EXPECT_EQ(out.find(".compile."), std::string::npos);
  EXPECT_NE(out.find(".verify."), std::string::npos);
  EXPECT_EQ(gamelet->getObserver()->_near, 4);
  eNode* env = gamelet->_scene->findChild(eString("global_env"));
  ASSERT_NE(env, nullptr);
  EXPECT_TRUE(env->hasFlag(NF_UPDATED));
  eGroup* envGroup = eKindCast<eGroup>(env);
  ASSERT_NE(envGroup, nullptr);
  EXPECT_EQ(envGroup->childAt(envGroup->childCount() - 1), gamelet->getHero());
  EXPECT_EQ(gamelet->_scene->childAt(gamelet->_scene->childCount() - 2), gamelet->getObserver());
  EXPECT_EQ(gamelet->_scene->childAt(gamelet->_scene->childCount() - 1), gamelet->_uiRoot.get());
}

// The NPC maps are generated for a raw level only: a compiled one carries them.
std::vector<eNode*> levelRegeneratedRoots;

TEST_F(GameletLevelTest, ARawLevelRegeneratesItsNpcMapsACompiledOneDoesNot) {
  const eLevelPrepHooks saved = theLevelPrepHooks;
  theLevelPrepHooks.regenerateNPCMaps = [](eNode* root) { levelRegeneratedRoots.push_back(root); };
  packLevel("t2", kLevelOrder);
  load(2);
  EXPECT_EQ(levelRegeneratedRoots, std::vector<eNode*>{gamelet->_scene.get()});
  writeLevel("t3", "t3.COMPILED.", false);
  packLevel("t3", orderFor("t3"));
  load(3);
  EXPECT_EQ(gamelet->_loadedLevel, 3);
  EXPECT_EQ(levelRegeneratedRoots.size(), 1u);
  levelRegeneratedRoots.clear();
  theLevelPrepHooks = saved;
}

TEST_F(GameletLevelTest, TheLoaderSwitchesLeaveOutVisibilitySwitchingAndNpcMaps) {
  const eLevelPrepHooks saved = theLevelPrepHooks;
  theLevelPrepHooks.regenerateNPCMaps = [](eNode* root) { levelRegeneratedRoots.push_back(root); };
  packLevel("t2", kLevelOrder);
  EXPECT_NE(load(2).find("createVS..."), std::string::npos);
  EXPECT_EQ(levelRegeneratedRoots.size(), 1u);
  for (const char* option : {"-novs", "-norem", "-ms"}) EXPECT_TRUE(gamelet->parseOwnOption(eString(option)));
  EXPECT_EQ(load(2).find("createVS..."), std::string::npos) << "-novs";
  EXPECT_EQ(levelRegeneratedRoots.size(), 1u) << "-norem";
  EXPECT_EQ(gamelet->_loadedLevel, 2);
  levelRegeneratedRoots.clear();
  theLevelPrepHooks = saved;
}

// "-wx": a script warning counted by the time the scripts are verified ends
// the load there; without it, or without a warning, the level plays.
TEST_F(GameletLevelTest, UnderWxAScriptWarningStopsTheLoadAfterVerification) {
  // A surface the material converter does not know: one warning as the hero begins.
  writeMedia("characters/zib/scripts/Tovik.def",
             "actor Tovik {\n  gadget eMtlConverter paint\n  prop paint.type = \"mud\"\n"
             "  default state Idle {\n  }\n}\n");
  packLevel("t2", kLevelOrder);
  scriptWarningCount = 0;
  const std::string out = load(2);
  EXPECT_NE(out.find("unknown surface 'mud'"), std::string::npos) << out;
  EXPECT_EQ(scriptWarningCount, 1);
  EXPECT_EQ(gamelet->_loadedLevel, 2);

  EXPECT_TRUE(gamelet->parseOwnOption(eString("-wx")));
  EXPECT_DEATH(
      {
        prepareToDie();
        scriptWarningCount = 0;
        gamelet->loadLevel(2);
      },
      "\\.verify\\..*Too many warnings, 1\\.");

  writeMedia("characters/zib/scripts/Tovik.def", "actor Tovik {\n  default state Idle {\n  }\n}\n");
  packLevel("t2", kLevelOrder);
  scriptWarningCount = 0;
  load(2);
  EXPECT_EQ(scriptWarningCount, 0);
  EXPECT_EQ(gamelet->_loadedLevel, 2);
}

// What the fade seam was told during a load, with the loading screen's state.
std::vector<std::string> levelFadeShows;
const eZib2Gamelet* levelFadeGamelet = nullptr;

TEST_F(GameletLevelTest, TheFadeSpriteIsShownAgainOnceTheLoadingScreenIsGone) {
  packLevel("t2", kLevelOrder);
  const eFadeSpriteHooks saved = theFadeSpriteHooks;
  levelFadeShows.clear();
  levelFadeGamelet = gamelet;
  theFadeSpriteHooks.setHidden = [](bool hidden) {
    levelFadeShows.push_back(std::string(hidden ? "hide" : "show") +
                             (levelFadeGamelet->_loadingScreenOn ? " during the loading screen" : ""));
  };
  load(2);
  theFadeSpriteHooks = saved;
  EXPECT_EQ(levelFadeShows, std::vector<std::string>{"show"});
}

TEST_F(GameletLevelTest, LeavingReleasesTheLevel) {
  packLevel("t2", kLevelOrder);
  load(2);
  const eRef<eNode> hero = gamelet->getHero();
  eRef<eScene> scene = gamelet->_scene;
  const eRef<eObserver> observer = gamelet->getObserver();
  const eRef<eOrtho2D> overlay = gamelet->_uiRoot;
  {
    StreamCapture out(std::cout), log(std::clog);
    gamelet->leaveLevel();
  }
  EXPECT_EQ(gamelet->_uiRoot, nullptr);
  EXPECT_EQ(gamelet->_uiActor, nullptr);
  EXPECT_EQ(gamelet->_loadedLevel, -1);
  EXPECT_EQ(theMenu, nullptr);
  EXPECT_EQ(gamelet->getHero(), nullptr);
  EXPECT_EQ(gamelet->_scene, nullptr);
  EXPECT_TRUE(gamelet->levelName().isEmpty());
  EXPECT_FALSE(gamelet->_logo);
  EXPECT_EQ(scene->refCount(), 1);
  scene = nullptr;
  EXPECT_EQ(hero->refCount(), 1);
  EXPECT_EQ(observer->refCount(), 1);
  EXPECT_EQ(overlay->refCount(), 1);
  EXPECT_EQ(theGame.getCurrentLevel(), -1);
}

TEST_F(GameletLevelTest, LeavingALevelButTheFirstSavesAndTheLoadGameCommandLoadsTheSave) {
  for (const char* level : {"21_ladownia", "t2", "t3"}) packLevel(level, orderFor(level));
  load(1);
  load(2);
  EXPECT_EQ(steam.files.count(kSaveGameName), 0u) << "level 1 is never saved";
  theGame.setCounter(0, 42);
  const std::string out = load(3);
  ASSERT_EQ(steam.files.count(kSaveGameName), 1u);
  EXPECT_NE(out.find("BGN: saveGame( 0 / ZIB2SG0_01_"), std::string::npos) << out;
  EXPECT_TRUE(gamelet->_loadSlotItems[0]._text.isEmpty());

  // The load-game command reads it at once; the level last left is then pending.
  theGame.setCounter(0, 0);
  testing::internal::CaptureStdout();
  gamelet->menuCallback(eZib2Gamelet::kLoadGameCommand);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(theGame.getCounter(0), 42);
  EXPECT_EQ(gamelet->_pendingCommand, 2);

  // A save whose last level is no level of the table, edited with a right
  // checksum: 770, 774 and 783 would be the commands that quit, start a new
  // game and load again (for ever, until the stack overflows). It loads as
  // no last level: nothing pending, no load within the load.
  const std::string saved = steam.files[kSaveGameName];
  for (uint32_t last : {770u, 774u, 783u}) {
    SCOPED_TRACE(last);
    std::string edited = saved;
    for (size_t i = 0; i < 4; ++i) edited[20 + i] = char(last >> (8 * i));
    std::memcpy(theSaveGame.data(), edited.data(), edited.size());
    const uint32_t sum = theSaveGame.checksum(int32_t(edited.size()));
    for (size_t i = 0; i < 4; ++i) edited[12 + i] = char(sum >> (8 * i));
    steam.files[kSaveGameName] = edited;
    gamelet->_pendingCommand = 0;
    theGame.setCounter(0, 0);
    testing::internal::CaptureStdout();
    gamelet->menuCallback(eZib2Gamelet::kLoadGameCommand);
    const std::string loaded = testing::internal::GetCapturedStdout();
    EXPECT_EQ(theGame.getCounter(0), 42);
    EXPECT_EQ(theGame.getLastVisitedLevel(), -1);
    EXPECT_EQ(gamelet->_pendingCommand, 0);
    size_t loads = 0;
    for (size_t at = loaded.find("BGN: loadGame"); at != std::string::npos; at = loaded.find("BGN: loadGame", at + 1))
      ++loads;
    EXPECT_EQ(loads, 1u);
  }

  // A failed save on leaving a level is said on screen; the older save stays.
  EXPECT_FALSE(gamelet->_saveNotice.isShown());
  const std::string older = steam.files[kSaveGameName];
  steam.failWrites = true;
  load(3);
  EXPECT_EQ(steam.files[kSaveGameName], older);
  EXPECT_TRUE(gamelet->_saveNotice.isShown());
  EXPECT_TRUE(gamelet->_saveNotice.text() == gamelet->_memoryCardTexts.saveFailed);
  steam.failWrites = false;

  // A save that does not load: nothing pending, the progress kept.
  gamelet->_pendingCommand = 0;
  steam.files[kSaveGameName] = std::string(8, 'x');
  testing::internal::CaptureStdout();
  gamelet->menuCallback(eZib2Gamelet::kLoadGameCommand);
  const std::string failed = testing::internal::GetCapturedStdout();
  EXPECT_NE(failed.find("The saved game could not be loaded.\n"), std::string::npos);
  EXPECT_EQ(gamelet->_pendingCommand, 0);
  EXPECT_EQ(theGame.getCounter(0), 42);
}

TEST_F(GameletLevelTest, EveryLoadShowsTheMainPagesEntriesOfItsLevel) {
  for (const char* level : {"21_ladownia", "t2", "t3"}) packLevel(level, orderFor(level));
  load(1);
  EXPECT_TRUE(gamelet->_newGameItem._visible);
  EXPECT_FALSE(gamelet->_loadGameItem._visible) << "nothing saved yet";
  EXPECT_FALSE(gamelet->_abandonItem._visible);
  EXPECT_TRUE(gamelet->_mainMenu._checkEnabled);
  load(3);
  EXPECT_FALSE(gamelet->_newGameItem._visible);
  EXPECT_TRUE(gamelet->_abandonItem._visible);
  EXPECT_TRUE(gamelet->_backToHubItem._visible);
  EXPECT_FALSE(gamelet->_mainMenu._checkEnabled);
  load(1);
  EXPECT_TRUE(gamelet->_loadGameItem._visible) << "leaving level 3 saved";
  // The load page lists the slots: a slot's entry alone offers it.
  steam.files.erase(kSaveGameName);
  load(1);
  EXPECT_TRUE(gamelet->_loadGameItem._visible) << "slot 0's entry";
  theMC.listEntries("ZIB2SG");
  ASSERT_EQ(theMC.getEntryCount(), 1);
  char entry[eMemoryCard::kNameSize];
  theMC.getEntryName(0, entry, sizeof entry);
  theMC.deleteEntry(entry);
  load(1);
  EXPECT_FALSE(gamelet->_loadGameItem._visible);
}

TEST_F(GameletLevelTest, TheHubLoadsItsPanelPicturesAndLoadsTheChosenLevel) {
  writeMedia("levels/t2/misc.ini", "heroScript = Tovik\nisHub = true\n");
  gamelet->_recordLevelOrder = true;
  EXPECT_NE(load(2).find(" ===========================> Loading hub media <===========================\n"),
            std::string::npos);
  // A table of three levels has one hub level: one picture.
  std::vector<std::string> order = kLevelOrder;
  const auto clouds = std::find(order.begin(), order.end(), "menu/compiled/projekt_cloud_02_tga.em");
  order.insert(clouds + 1, {"menu/compiled/levels_level1_bmp.em", "menu/compiled/projekt_lata_tga.em",
                            "menu/compiled/levels_lock_tga.em"});
  std::string wanted;
  for (const std::string& name : order) wanted += name + "\n";
  EXPECT_EQ(readLevelFile(folders.root() + "save/t2.order"), wanted);
  ASSERT_NE(theMenu, nullptr);
  EXPECT_EQ(theMenu->_levelPictures.count, 1);
  EXPECT_NE(theMenu->_hudSource, nullptr) << "the interface's HUD";

  // "showLevelPanel" opens the panel in the context of the pause menu.
  const eRef<eIntMsg> panel = new eIntMsg(eString("showLevelPanel"), 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(gamelet->send(gamelet, panel), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(theMenu->_hubPanelShown);
  EXPECT_TRUE(theMenu->_levelPanelPageA._allowsBack);
  EXPECT_TRUE(gamelet->_frozen) << "as for any open menu";
  const eRef<eMsg> plain = new eMsg(eString("showLevelPanel"));
  EXPECT_EQ(gamelet->send(gamelet, plain), -1);

  // Accept loads hub level 0, level 3, only while it is accessible.
  const auto accept = [&] {
    StreamCapture out(std::cout), log(std::clog);
    testing::internal::CaptureStdout();
    gamelet->menuCallback(43707);
    gamelet->dispatchCommand();
    testing::internal::GetCapturedStdout();
  };
  theGame.level(2)->_accessible = false;
  accept();
  EXPECT_EQ(gamelet->_loadedLevel, 2);
  theGame.level(2)->_accessible = true;
  accept();
  EXPECT_EQ(gamelet->_loadedLevel, 3);
  EXPECT_FALSE(gamelet->_frozen);
  EXPECT_EQ(theMenu->_levelPictures.count, 0) << "not a hub";
}

TEST_F(GameletLevelTest, TheStatisticsRequestShowsThePanelAfterTheCommit) {
  packLevel("t2", kLevelOrder);
  load(2);
  const eRef<eIntMsg> request = new eIntMsg(eString("showLevelStatistic"), 1);
  EXPECT_EQ(gamelet->send(gamelet, request), 1);
  EXPECT_FALSE(theMenu->_statisticsShown) << "not before the next step";
  testing::internal::CaptureStdout();
  gamelet->tick(1.0f / 30, 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(theMenu->_statisticsShown);
  EXPECT_EQ(theMenu->currentPage(), &theMenu->_levelPanelPageC) << "a non-zero argument: the second page";
}

TEST_F(GameletLevelTest, APackInAnotherOrderDiesNamingTheItem) {
  std::vector<std::string> swapped = kLevelOrder;
  std::swap(swapped[2], swapped[3]);
  packLevel("t2", swapped);
  // The pack passes the logo on its way to misc.ini, and then has no logo.
  EXPECT_DEATH(load(2), "misc/demo_pc_ml/zib_small_logo.tga: file not found.");
}

TEST_F(GameletLevelTest, DeferredCommandsRewriteThenRun) {
  for (const char* level : {"21_ladownia", "t2", "t3"}) packLevel(level, orderFor(level));
  // Two commands in one frame: the second runs.
  gamelet->menuCallback(3);
  dispatch(2);
  EXPECT_EQ(gamelet->_loadedLevel, 2);
  EXPECT_EQ(gamelet->_pendingCommand, 0);
  // 772 opens the next level, on the last level nothing.
  dispatch(772);
  EXPECT_EQ(gamelet->_loadedLevel, 3);
  dispatch(772);
  EXPECT_EQ(gamelet->_loadedLevel, 3);
  // 773 away from the hub: the return level, persistent float 0 at -3.
  ASSERT_EQ(gamelet->_returnLevel, 2);
  theGame.setPersistentFloat(0, 0.5f);
  dispatch(773);
  EXPECT_EQ(gamelet->_loadedLevel, 2);
  EXPECT_EQ(theGame.getPersistentFloat(0), 0.5f) << "kept when above 0";
  dispatch(3);
  theGame.setPersistentFloat(0, 0);
  dispatch(773);
  EXPECT_EQ(theGame.getPersistentFloat(0), -3);
  EXPECT_EQ(gamelet->_loadedLevel, 2);
  // ... and in the hub nothing: no reload.
  const eNode* hubHero = gamelet->getHero();
  theGame.setPersistentFloat(0, 0);
  dispatch(773);
  EXPECT_EQ(gamelet->getHero(), hubHero);
  EXPECT_EQ(theGame.getPersistentFloat(0), 0);
  // 774 unfreezes and reloads.
  dispatch(2);
  gamelet->_frozen = true;
  dispatch(774);
  EXPECT_FALSE(gamelet->_frozen);
  EXPECT_EQ(gamelet->_loadedLevel, 2);
  // 776: level 1 with the progress reset.
  theGame.setCounter(0, 5);
  dispatch(776);
  EXPECT_EQ(gamelet->_loadedLevel, 1);
  EXPECT_EQ(theGame.getCounter(0), 0);
  // The debug plots: 'F' and 'M' set when 'F' was off, '\' the plot.
  setDebugKeyCount('F', 0);
  setDebugKeyCount('M', 0);
  dispatch(2325);
  EXPECT_TRUE(isDebugKeyOn('F'));
  EXPECT_TRUE(isDebugKeyOn('M'));
  EXPECT_EQ(getDebugKeyCount('\\'), 5);
  dispatch(2306);
  EXPECT_FALSE(isDebugKeyOn('F'));
  EXPECT_FALSE(isDebugKeyOn('M'));
  setDebugKeyCount('\\', 0);
  // 1457 writes key.ini.
  dispatch(1457);
  EXPECT_FALSE(gamelet->_keyIniDirty);
}

// A table whose hub is level 1 (the return level): going back to it keeps
// the medals and the persistent values; abandoning the game starts afresh.
TEST_F(GameletLevelTest, AHubAtLevelOneKeepsTheProgressUntilTheGameIsAbandoned) {
  for (const char* level : {"21_ladownia", "t2", "t3"}) packLevel(level, orderFor(level));
  gamelet->_returnLevel = 1;
  dispatch(3);
  theGame.setCounter(0, 5);
  theGame.setPersistentFloat(3, 1);
  dispatch(773);
  ASSERT_EQ(gamelet->_loadedLevel, 1);
  EXPECT_EQ(theGame.getCounter(0), 5);
  EXPECT_EQ(theGame.getPersistentFloat(3), 1);
  dispatch(3);
  dispatch(776);
  ASSERT_EQ(gamelet->_loadedLevel, 1);
  EXPECT_EQ(theGame.getCounter(0), 0);
  EXPECT_EQ(theGame.getPersistentFloat(3), -1) << "the default";
  // The next load of the hub keeps what the abandoned game's reset left.
  theGame.setCounter(0, 2);
  dispatch(3);
  dispatch(773);
  EXPECT_EQ(theGame.getCounter(0), 2);
}

TEST_F(GameletLevelTest, TheLoadTestVisitsEveryLevelThenQuits) {
  for (const char* level : {"21_ladownia", "t2", "t3"}) packLevel(level, orderFor(level));
  gamelet->_loadTest = true;
  gamelet->_loadedLevel = 1;
  std::string out;
  int32_t frames = 0;
  std::vector<int32_t> loads;
  testing::internal::CaptureStdout();
  while (!quitFlag && frames < 100) {
    ++frames;
    StreamCapture cout(std::cout), log(std::clog);
    const int32_t before = gamelet->_loadedLevel;
    gamelet->present();
    if (gamelet->_loadedLevel != before) loads.push_back(frames);
  }
  out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(quitFlag);
  quitFlag = false;
  EXPECT_EQ(loads, (std::vector<int32_t>{11, 22, 33})) << "two loads ten frames apart, then the leave";
  EXPECT_EQ(gamelet->_loadedLevel, -1);
  const std::string slashes(67, '/');
  EXPECT_NE(out.find("\n" + slashes + "\nLOADTEST Info: sending message 0x   2 to gamelet.\n\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("LOADTEST Info: sending message 0x   3 to gamelet.\n"), std::string::npos);
  EXPECT_NE(out.find("zib2main is going down. some artifacts may occur... "), std::string::npos);
}

}  // namespace

namespace {

TEST_F(GameletLevelTest, AltF4OpensTheMenuOnTheExitQuestion) {
  packLevel("t2", kLevelOrder);
  load(2);
  ASSERT_NE(theMenu, nullptr);
  testing::internal::CaptureStdout();
  const eRef<eMsg> altF4 = new eMsg(eString("altF4"));
  EXPECT_EQ(gamelet->send(gamelet, altF4), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ALT - F4\n");
  EXPECT_FALSE(theMenu->isActive()) << "not before the next update";
  gamelet->_legalScreensShown = true;
  {
    StreamCapture out(std::cout), log(std::clog);
    testing::internal::CaptureStdout();
    gamelet->update(0.01f);
    testing::internal::GetCapturedStdout();
  }
  EXPECT_TRUE(theMenu->isActive());
  EXPECT_EQ(theMenu->context(1)._currentPage, &gamelet->_exitQuestion);
  EXPECT_EQ(gamelet->_exitQuestion.getCurrentItem(), &gamelet->_exitQuestionItems[2]) << "on its default, no";
  EXPECT_TRUE(gamelet->_frozen) << "the menu froze the game as it opened";
  EXPECT_FALSE(gamelet->_altF4Pending);
}

}  // namespace
