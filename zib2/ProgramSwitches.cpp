#include "zib2/ProgramSwitches.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/WindowServices.h"
#include "core/TextNumber.h"
#include "core/error.h"
#include "core/lang/Hooks.h"
#include "core/platform/mem.h"
#include "hud/Credits.h"
#include "jix/Actor.h"
#include "jix/GadgetReference.h"
#include "platform/sound.h"
#include "render/Bitmap.h"
#include "render/Observer.h"
#include "render/bmpio.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "zib2/ArenaLog.h"
#include "zib2/ForestLog.h"
#include "zib2/FrameLogScene.h"
#include "zib2/LakeLog.h"
#include "zib2/MixLog.h"
#include "zib2/OrchardLog.h"
#include "zib2/SnowLog.h"
#include "zib2/StoryLog.h"
#include "zib2/game/FrameLogHooks.h"
#include "zib2/game/LevelList.h"
#include "zib2/menu/Menu.h"
#include "zib2/menu/MenuItem.h"
#include "zib2/menu/MenuItemGroup.h"

namespace {

bool takeValue(const eString& option, const char* prefix, eString& value) {
  const size_t n = std::strlen(prefix);
  if (std::strncmp(option.c_str(), prefix, n) != 0) return false;
  value = eString(option.c_str() + n);
  return true;
}

// The back buffer as an RGBA8 bitmap, rows top-down, opaque.
eRef<eBitmap> readBackBuffer() {
  const int32_t width = getWindowWidth(), height = getWindowHeight();
  eRef<eBitmap> picture = new eBitmap(width, height, eBitmap::RGBA8);
  uint8_t* rows = static_cast<uint8_t*>(memAlloc(size_t(width) * size_t(height) * 4));
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows);
  const size_t stride = size_t(width) * 4;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* to = picture->_pixels + size_t(height - 1 - y) * size_t(picture->_paddedWidth) * 4;
    std::memcpy(to, rows + size_t(y) * stride, stride);
    for (int32_t x = 0; x < width; ++x) to[4 * x + 3] = 255;
  }
  memFree(rows);
  return picture;
}

// A gadget class the log asks a status of, found by its registered name.
const eTypeInfo* registeredClass(const char* name) {
  const eTypeInfo* type = eTypeInfo::findByName(name);
  if (!type) E_FATAL("the frame log reads %s, which is not registered.", name);
  return type;
}

}  // namespace

bool parseKeyScript(const std::string& text, std::vector<eKeyScriptRow>& rows, int32_t* line) {
  std::istringstream in(text);
  int32_t number = 0;
  for (std::string row; std::getline(in, row);) {
    ++number;
    if (row.find_first_not_of(" \t\r") == std::string::npos || row[row.find_first_not_of(" \t")] == '#') continue;
    std::istringstream fields(row);
    eKeyScriptRow parsed;
    int64_t value = 0;
    bool bad = !(fields >> parsed.frame) || parsed.frame < 1;
    if (!bad && (fields >> std::ws).peek() == 'p') {
      std::string word;
      int64_t buttons = 0;
      bad = !(fields >> word >> parsed.leftX >> parsed.leftY >> buttons) || word != "pad" ||
            std::abs(parsed.leftX) > 1000 || std::abs(parsed.leftY) > 1000 || buttons < 0 ||
            buttons > int64_t(UINT32_MAX);
      parsed.pad = true;
      parsed.buttons = uint32_t(buttons);
      fields >> std::ws;
    }
    while (!bad && !parsed.pad && fields >> value) {
      bad = value < 1 || value >= kKeyboardStateSize;
      parsed.keys.push_back(uint32_t(value));
    }
    if (bad || !fields.eof()) {
      *line = number;
      return false;
    }
    rows.push_back(parsed);
  }
  return true;
}

namespace {

// The input script's file, or null.
const char* inputScript() {
  const char* path = std::getenv("ZIB2_INPUT_SCRIPT");
  return path && *path ? path : nullptr;
}

}  // namespace

eProgramGamelet::eProgramGamelet() {
  const char* path = inputScript();
  if (!path) return;
  std::ifstream file(path, std::ios::binary);
  if (!file) E_FATAL("cannot read the input script %s", path);
  std::ostringstream text;
  text << file.rdbuf();
  int32_t line = 0;
  if (!parseKeyScript(text.str(), _keyScript, &line))
    E_FATAL("%s(%i): expected FRAME [SCANCODE ...] or FRAME pad X Y BUTTONS", path, line);
  _scriptedInput = std::make_unique<eFakeInput>();
  // Attached before the input devices start, so that they find it.
  for (const eKeyScriptRow& row : _keyScript)
    if (row.pad) {
      _scriptedInput->attach();
      break;
    }
}

eProgramGamelet::~eProgramGamelet() { _mixLog.flush(); }

bool eProgramGamelet::parseOwnOption(eString option) {
  eString value;
  if (takeValue(option, "-frames=", value)) {
    _frameLimit = textToInt(value.c_str());
  } else if (takeValue(option, "-shot=", value)) {
    Shot shot;
    std::string text = value.c_str();
    const size_t at = text.rfind('@');
    if (at != std::string::npos) {
      const std::string when = text.substr(at + 1);
      if (when.starts_with("load")) {
        // "@load" is the first load's screen, "@loadN" the Nth load's.
        shot.load = when.size() == 4 ? 1 : textToInt(when.c_str() + 4);
        if (shot.load < 1) E_FATAL("-shot=%s: expected @load or @loadN with N from 1", value.c_str());
        shot.frame = Shot::kLoad;
      } else {
        shot.frame = textToInt(when.c_str());
      }
      text.resize(at);
    }
    // Named on the command line: relative to the working folder, not the save folder.
    shot.path = std::filesystem::absolute(text).lexically_normal().string();
    _shots.push_back(shot);
  } else if (takeValue(option, "-edge=", value)) {
    eEdgeSwitch edge;
    if (!eEdgeSwitch::parse(value.c_str(), edge))
      E_FATAL("-edge=%s: expected west, east, south, north or below, '@' and a frame", value.c_str());
    _edges.push_back(edge);
  } else if (option.equalsText("-gd")) {
    writeGadgetReference();
  } else {
    return eZib2Gamelet::parseOwnOption(option);
  }
  return true;
}

void eProgramGamelet::update(float dt) {
  if (!_scriptedInput) {
    eZib2Gamelet::update(dt);
    return;
  }
  eZib2Gamelet::update(1.0f / 30);
  // Heard by nobody: the mix moves the voices on, and its loudness is logged.
  static int16_t frameMix[kMixRate / 30 * kMixChannels];
  soundRender(kMixRate / 30, frameMix);
  _mixLog.add(getLevelName().c_str(), frameMix, kMixRate / 30 * kMixChannels);
}

namespace {

// An item's text in UTF-8, as the log writes it.
std::string utf8Text(const eMenuItem* item) {
  std::string text;
  for (const char16_t* c = item->_text.c_str(); *c; ++c) {
    const uint32_t u = *c;
    if (u < 0x80) {
      text += char(u);
    } else if (u < 0x800) {
      text += char(0xC0 | u >> 6);
      text += char(0x80 | (u & 0x3F));
    } else {
      text += char(0xE0 | u >> 12);
      text += char(0x80 | (u >> 6 & 0x3F));
      text += char(0x80 | (u & 0x3F));
    }
  }
  return text;
}

}  // namespace

void eProgramGamelet::logMenuPage() {
  eMenuItemGroup* page = _menu && _menu->isActive() ? _menu->currentPage() : nullptr;
  if (!page) return;
  if (page->_items.count) std::printf(" selected \"%s\"", utf8Text(page->getCurrentItem()).c_str());
  std::printf(" items");
  for (const eMenuItem* item : page->_items)
    if (item->_visible) std::printf(" \"%s\"", utf8Text(item).c_str());
}

void eProgramGamelet::present() {
  ++_frames;
  if (_scriptedInput) {
    for (const eKeyScriptRow& row : _keyScript) {
      if (row.frame != _frames) continue;
      if (row.pad) {
        // The default bindings read the left stick from lX and -lY.
        eJoyState2& state = _scriptedInput->pads[0].state;
        state = eJoyState2{};
        state.lX = row.leftX;
        state.lY = -row.leftY;
        for (int32_t b = 0; b < 32; ++b)
          if (row.buttons & (1u << b)) state.rgbButtons[b] = 0x80;
        continue;
      }
      std::memset(_scriptedInput->keys, 0, sizeof _scriptedInput->keys);
      for (const uint32_t key : row.keys) _scriptedInput->press(key);
    }
    for (const eEdgeSwitch& edge : _edges)
      if (edge.frame == _frames) edge.place(getHero());
    if (const eTransform* hero = eKindCast<eTransform>(getHero())) {
      const ePoint3 at = hero->getWorld().position;
      // The engine's std::cout is silent: the C stream is the log.
      std::printf("frame %i hero %.2f %.2f %.2f medals %i", _frames, double(at.x), double(at.y), double(at.z),
                  theGame.getCounter(0));
      // The level's nodes the log reads, found by name in one walk.
      const FrameLogScene scene(eScene::getCurrent());
      // The level's credits while they roll.
      if (Actor* roll = scene.named<Actor>("credits"))
        if (const auto* credits = static_cast<eCredits*>(roll->findGadget(&eCredits::typeInfo));
            credits && credits->_started)
          std::printf(" credits");
      // The level played and what the open menu shows over it: the hub
      // panel with its chosen level, the statistics or a page.
      std::printf(" level %s", getLevelName().c_str());
      if (const eMenu* menu = _menu.get(); menu && menu->isActive()) {
        if (menu->_hubPanelShown)
          std::printf(" hub %i", menu->getHubIndex());
        else
          std::printf(menu->_statisticsShown ? " statistics" : " menu");
      }
      // Its energy and its innermost state.
      if (Actor* actor = eKindCast<Actor>(getHero())) {
        if (int32_t energy = 0; E_REQUIRED_HOOK(theFrameLogHooks.energy)(actor, &energy))
          std::printf(" energy %i", energy);
        if (const int32_t depth = actor->_activePath.count; depth > 0)
          std::printf(" state %s", actor->_activePath.states[depth - 1]->_name.c_str());
      }
      logLake(scene, eKindCast<Actor>(getHero()), _observer.get());
      // The level's throwable, where there is one.
      if (const eTransform* ball = scene.named<eTransform>("ball")) {
        const ePoint3 b = ball->getWorld().position;
        std::printf(" ball %.2f %.2f %.2f", double(b.x), double(b.y), double(b.z));
      }
      // The level's pushable crate, where there is one.
      if (const eTransform* crate = scene.named<eTransform>("pushCrate")) {
        const ePoint3 p = crate->getWorld().position;
        std::printf(" pushable %.2f %.2f %.2f", double(p.x), double(p.y), double(p.z));
      }
      // The level's enemy, where there is one: its place, its state, and
      // " goal" in the tick its walker arrives at a navigation point.
      if (Actor* enemy = scene.named<Actor>("enemy")) {
        const ePoint3 e = enemy->getWorld().position;
        const int32_t depth = enemy->_activePath.count;
        std::printf(" enemy %.2f %.2f %.2f %s", double(e.x), double(e.y), double(e.z),
                    depth > 0 ? enemy->_activePath.states[depth - 1]->_name.c_str() : "-");
        if (Gadget* walk = enemy->findGadget(registeredClass("eWalk"));
            walk && walk->status(eString("goalReached"), nullptr))
          std::printf(" goal");
        // The sparks of its strikes: the live particles of every copy of its
        // effect, and where the copy started last stands.
        int32_t live = 0;
        const eTransform* last = nullptr;
        if (E_REQUIRED_HOOK(theFrameLogHooks.sparks)(enemy, &live, &last)) {
          std::printf(" sparks %i", live);
          if (last && last->hasFlag(NF_ENABLED)) {
            const ePoint3 p = last->getWorld().position;
            std::printf(" at %.2f %.2f %.2f", double(p.x), double(p.y), double(p.z));
          }
        }
      }
      logArena(scene);
      logOrchard(scene);
      // The view the frame was drawn with: the eye, its forward and up axes
      // and the vertical field of view in degrees.
      if (const eObserver* eye = _observer.get()) {
        const ePoint3 p = eye->getLocal().position, f = eye->_forward, u = eye->_up;
        std::printf(" eye %.2f %.2f %.2f look %.4f %.4f %.4f up %.4f %.4f %.4f fov %.2f", double(p.x), double(p.y),
                    double(p.z), double(f.x), double(f.y), double(f.z), double(u.x), double(u.y), double(u.z),
                    double(eye->_fov));
      }
      // The falling crate, where there is one: its place, and " floor" once
      // its gravitation has landed it.
      if (Actor* crate = scene.named<Actor>("fallingCrate")) {
        const ePoint3 c = crate->getWorld().position;
        std::printf(" crate %.2f %.2f %.2f", double(c.x), double(c.y), double(c.z));
        if (Gadget* fall = crate->findGadget(registeredClass("eGravitation"));
            fall && fall->status(eString("isOnTheFloor"), nullptr))
          std::printf(" floor");
      }
      printStoryLog(scene);
      printSnowLog(scene);
      logForest(scene, hero);
      // The cheats typed in and on.
      for (int32_t k = 0; k < eCheatCode::kCheatCount; ++k)
        if (theGame._cheats.cheatOn[k]) std::printf(" cheat %s", eCheatCode::codes[k].name);
      logMenuPage();
      std::printf("\n");
    }
  }
  const bool last = _frameLimit > 0 && _frames >= _frameLimit && !quitFlag;
  for (const Shot& shot : _shots)
    if (shot.frame == _frames || (shot.frame == 0 && last)) tgaSave(shot.path.c_str(), readBackBuffer());
  if (last) requestQuit();
  eZib2Gamelet::present();
}

void eProgramGamelet::loadingScreenDrawn() {
  // A load draws its screen again as it goes on; one after a presented frame
  // is the next load's.
  if (_loads == 0 || _loadFrame != _frames) ++_loads;
  _loadFrame = _frames;
  for (Shot& shot : _shots)
    if (shot.frame == Shot::kLoad && shot.load == _loads) {
      tgaSave(shot.path.c_str(), readBackBuffer());
      shot.frame = Shot::kTaken;
    }
}

eApplication* createProgramApplication() {
  // The card would play the sounds in its own time, which a run as fast as
  // the machine goes does not keep: a step might end in one run's frame and
  // not in another's. Under the script each update mixes its 1/30 s instead;
  // chosen before the application's constructor opens the device.
  if (inputScript()) pullSoundByFrame();
  return new eProgramGamelet;
}
