#pragma once
// The menu node over a private media folder: seven small pictures compiled
// by the node itself ("-menuserialize"), the test window with a draw
// context, the solid test font as the default font and an emitter that logs
// the sounds the menu plays. Pad 0 is written directly, frame by frame, as
// the poll would leave it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Pad.h"
#include "app/ProgramMain.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "core/lang/Ref.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/bmpio.h"
#include "scene/Cache.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"
#include "tests/support/stream_capture.h"
#include "tests/zib2menu/menu_fixture.h"
#include "tests/zib2menu/menu_language.h"
#include "tools/mkfont/FontMaker.h"
#include "zib2/game/LevelList.h"
#include "zib2/menu/Menu.h"

// The seven loaded pictures' names under "menu/".
inline std::vector<const char*> menuNodePictureNames() {
  std::vector<const char*> names;
  for (const char* name : eMenu::kPictureNames)
    if (name) names.push_back(name);
  return names;
}

// Pictures of 4 x 4 pixels: those with a 1 in their name have alpha.
inline void writeMenuNodePictures(const std::string& media) {
  for (const char* name : menuNodePictureNames()) {
    const bool alpha = std::string(name).find('1') != std::string::npos;
    eRef<eBitmap> picture = new eBitmap(4, 4, alpha ? eBitmap::RGBA8 : eBitmap::RGB8);
    picture->clear(0x40, 0x80, 0xC0, 0x7F);
    std::filesystem::create_directories(media + "menu/projekt");
    tgaSave((media + "menu/" + name).c_str(), picture.get());
  }
}

// The menu's emitter in the tests: logs what it is asked to play.
class MenuNodeSoundLog : public eSndEmiterAmb {
 public:
  eSound* playWithCallback(eSample* sample, eSoundCallback*) override {
    played.push_back(sample);
    return nullptr;
  }
  std::vector<eSample*> played;
};

class MenuNodeTest : public ::testing::Test {
 protected:
  enum : int32_t { kSelect = 0, kBack = 2, kMenuKey = 8, kMenuKey2 = 9, kUp = 10, kDown = 13 };

  void SetUp() override {
    savedLang = theLang;
    loadMenuLanguage({});
    ASSERT_TRUE(folders.enter("menunode", "save/", "media/"));
    writeMenuNodePictures(folders.root() + "media/");
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    context = new eDrawContext;
    savedFont = defaultFont;
    defaultFont = fontmaker::makeSolidFont();
    *getPad(0) = ePadDevice();
    for (eRef<eSample>& sound : sounds) sound = makeSound();
  }
  void TearDown() override {
    menu = nullptr;
    *getPad(0) = ePadDevice();
    defaultFont = savedFont;
    eMenu::menuClock = 0;
    eMenu::cloudClock = 0;
    eMenu::backgroundFadedIn = false;
    Cache::clear();
    context = nullptr;
    folders.leave();
    theLang = savedLang;
  }

  std::vector<eSample*>& played() { return soundLog->played; }
  // A silent sample, never given to a device.
  static eRef<eSample> makeSound() {
    const int16_t silence[4] = {};
    eWave wave;
    wave.fromMemory(silence, makeWaveFormat(22050, 16, 1), sizeof silence, 0, 0);
    return new eSample(wave, false, true);
  }

  // A new menu, its pictures compiled on the way ("saving" lines kept), its
  // emitter the logging one.
  eMenu* makeMenu() {
    StreamCapture saving(std::cerr);
    eMenu::menuSerialize = true;
    menu = new eMenu(&listener);
    eMenu::menuSerialize = false;
    menu->detachChild(menu->_emitter.get());
    menu->_emitter = soundLog.get();
    menu->attachChild(soundLog.get(), -1);
    menu->_moveSound = sounds[0].get();
    menu->_enterSound = sounds[1].get();
    menu->_appearSound = sounds[2].get();
    menu->_cheatSound = sounds[3].get();
    savingLog = saving.text();
    return menu.get();
  }
  // The backdrop's pictures black, so that only the page lights pixels.
  void darkenBackground() {
    for (int32_t picture : {eMenu::kBackground, eMenu::kCloud1, eMenu::kCloud2})
      menu->_media[picture] = menu->_blackMaterial;
  }
  eSample* moveSound() const { return sounds[0].get(); }
  eSample* enterSound() const { return sounds[1].get(); }
  eSample* appearSound() const { return sounds[2].get(); }

  static void hold(int32_t button, bool down = true) { getPad(0)->buttons[button] = down ? 1 : 0; }
  static void stick(float y) { getPad(0)->leftY = y; }
  // One frame of one tick.
  void frame() { menu->update(nullptr, 1, 0, nullptr, false); }
  // Held for one frame, then released for one.
  void tap(int32_t button) {
    hold(button);
    frame();
    hold(button, false);
    frame();
  }
  std::vector<int32_t> takeCodes() {
    std::vector<int32_t> codes;
    codes.swap(listener.codes);
    return codes;
  }

  eLang savedLang;
  SearchFolders folders;
  eRef<eDrawContext> context;
  eRef<eRefCounter> savedFont;
  eRef<MenuNodeSoundLog> soundLog = new MenuNodeSoundLog;
  eRef<eSample> sounds[4];
  MenuTestListener listener;
  eRef<eMenu> menu;
  std::string savingLog;
};
