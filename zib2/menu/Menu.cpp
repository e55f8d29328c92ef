// The menu node's life: construction with its sounds and pictures, the
// option, the contexts, the drawing and the sound server of the cheats.
#include "zib2/menu/Menu.h"

#include <cassert>
#include <cmath>
#include <iostream>
#include <string>

#include "app/ProgramMain.h"
#include "audio/SoundDevice.h"
#include "core/io/Archive.h"
#include "core/MiscIni.h"
#include "core/io/Paths.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "hud/Font.h"
#include "render/Bitmap.h"
#include "render/Checkerboard.h"
#include "render/DrawContext.h"
#include "scene/Cache.h"
#include "zib2/game/LevelList.h"
#include "zib2/menu/MenuConstants.h"
#include "zib2/menu/MenuItemGroup.h"
#include "zib2/menu/MenuListener.h"
#include "zib2/menu/MenuPlasma.h"

// Registers eMenu under eGroup, with eMenu::dispatcher handling its messages.
E_DEFINE_CLASS(eMenu, "eMenu", 0xFEEEFEEE, &eGroup::typeInfo, plain, eMenu::dispatcher)

eMenu* theMenu = nullptr;
bool eMenu::menuSerialize = false;
float eMenu::menuClock = 0;

// Slot 5 (kPlasma) has no name; the constructor's loading loops skip it.
const char* const eMenu::kPictureNames[8] = {
    "projekt/selectBar.tga",  "projekt/separationBar.tga", "projekt/separationBarV.tga", "projekt/gradient.tga",
    "projekt/background.tga", nullptr,                     "projekt/cloud_01.tga",       "projekt/cloud_02.tga",
};

namespace {

// The pulse turns 4000/900 degrees a tick: once in 81 ticks.
constexpr float kPulseDegreesPerTick = 4000.0f / 900.0f;

// The cache's loader: an object that is not a material is deleted before the fatal error.
eRef<eRefCounter> loadCompiledPicture(const char* path) {
  eObject* object = eArchive::loadObject(path, kOldestSceneFileVersion, kSceneFileVersion);
  eRef<eRefCounter> material = eKindCast<eMaterial>(object);
  if (!material) {
    if (object) delete object;
    E_FATAL("menu picture %s holds no material.", path);
  }
  return material;
}

}  // namespace

void eMenuContext::discardQuestion() {
  if (!_askingPage) return;
  std::cout << "eMenuContext::discardQuestion()" << std::endl;
  _currentPage = _askingPage;
  _askingPage = nullptr;
}

// Only the "-menuserialize" option text is consumed here; everything else, including other
// parseOption texts, goes on to eGroup.
int32_t eMenu::dispatcher(eObject* object, eMsg* message) {
  if (message->is("parseOption")) {
    const eRefMsg* option = eKindCast<eRefMsg>(message);
    const eString2* text = option ? eKindCast<eString2>(option->_arg.get()) : nullptr;
    if (text && text->_value.equalsText("-menuserialize")) {
      menuSerialize = true;
      return 1;
    }
  }
  return eGroup::dispatcher(object, message);
}

// Example: "projekt/selectBar.tga" becomes "projekt_selectBar_tga", read as
// "menu/compiled/projekt_selectBar_tga.em".
eString eMenu::compiledName(const char* picture) {
  std::string name(picture);
  for (char& c : name)
    if (c == '\\' || c == '/' || c == '.') c = '_';
  return eString(name.c_str());
}

eRef<eMaterial> eMenu::makeMenuMaterial(eBitmap* bitmap) {
  bitmap->convertTo(bitmap->hasAlpha() ? eBitmap::PAL8_RGBA8 : eBitmap::PAL8_RGBX8);
  eRef<eTexture> texture = new eTexture(bitmap);
  texture->_flags |= eTexture::CLAMP_S | eTexture::CLAMP_T;
  eRef<eMaterial> material = new eMaterial(texture.get());
  material->_flags = eMaterial::TWO_SIDED | (eMaterial::TM_BLEND << 1);
  eRef<eMaterialState> state = new eMaterialState;
  state->_diffuse = ePoint4(1, 1, 1, 1);
  material->_state = state;
  return material;
}

eRef<eMaterial> eMenu::loadMenuMaterial(const char* picture) {
  const eString compiled = "menu/compiled/" + compiledName(picture) + ".em";
  eRef<eMaterial> material;
  // The compiled path is the cache key, so menus made later reuse a picture the cache still holds.
  if (!menuSerialize) {
    material = eKindCast<eMaterial>(Cache::getShared(compiled, loadCompiledPicture).get());
  } else {
    eRef<eBitmap> bitmap = eKindCast<eBitmap>(Cache::getShared("menu/" + eString(picture), eBitmap::loadShared).get());
    material = makeMenuMaterial(bitmap.get());
    // Written below the save folder (the file layer's write mapping), which
    // reads search first.
    const eString path = getMediaPath() + compiled;
    std::cerr << "saving " << path.c_str() << std::endl;
    eArchive::saveObject(path.c_str(), material.get(), kSceneFileVersion, false);
  }
  // Both paths upload here, so a material made for saving is ready to draw too.
  material->uploadMaps();
  return material;
}

eMenu::eMenu(eMenuListener* listener) {
  _ignoreMenuKey = false;
  setFlag(NF_PASS2);
  _listener = listener;
  _emitter = new eSndEmiterAmb;
  attachChild(_emitter.get(), -1);
  _active = false;
  _moveSound = eAudio::getSample("mnu_move.wav");
  _enterSound = eAudio::getSample("mnu_entr.wav");
  _appearSound = eAudio::getSample("mnu_app.wav");
  _cheatSound = eAudio::getSample("mnu_cheat.wav");
  _font = eKindCast<eFont>(defaultFont.get());
  menuClock = 0;
  // Media are appended in enum order (0 to 4 loaded, 5 the plasma, 6 and 7 the clouds), so
  // _media[index] matches the names useMedia is given.
  for (int32_t i = kSelectBar; i <= kBackground; ++i) _media.append(loadMenuMaterial(kPictureNames[i]));
  // Both checkerboard colours are the same, so the 8 x 8 bitmap is one plain colour.
  eRef<eBitmap> black = new eCheckerboard(8, 8, 8, 8, eBitmap::RGBX8, 0xff000000, 0xff000000);
  _blackMaterial = new eMaterial(new eTexture(black.get()));
  _blackMaterial->_flags = eMaterial::TWO_SIDED | (eMaterial::TM_BLEND << 1);
  _blackMaterial->uploadMaps();
  _media.append(createPlasmaMaterial(128, 128, &_plasma));
  for (int32_t i = kCloud1; i <= kCloud2; ++i) _media.append(loadMenuMaterial(kPictureNames[i]));
  // Hub media come before buildLevelPanels, which fills in the accept item that loadHubMedia adds
  // to page A.
  if (theMiscIni.get(eString("isHub"), "false").equalsText("true")) loadHubMedia();
  buildLevelPanels();
  // Published last: a picture that fails to load (an exception) leaves
  // nothing pointing at a half-built menu.
  theMenu = this;
  theGame._cheats.setSoundServer(this);
}

eMenu::~eMenu() {
  // Each global is cleared only while it still points at this menu.
  if (theMenu == this) theMenu = nullptr;
  if (theGame._cheats.soundServer == this) theGame._cheats.setSoundServer(nullptr);
}

bool eMenu::tell(int32_t code) { return _listener ? _listener->menuCallback(code) : true; }

void eMenu::setActive(bool open) {
  // An unchanged state tells the listener nothing. Unlike the menu key, the listener's answer here
  // does not stop the change.
  if (open == _active) return;
  tell(open ? kOpenCode : kCloseCode);
  _active = open;
  if (open) latchHeldInput();
}

// Unlike setCurrentPage, the replaced page's leave is not called and any asking page is left as it
// stands.
void eMenu::setContext(int32_t index, eMenuItemGroup* root, bool pausesGame, bool activeWhenCurrent) {
  eMenuContext& c = _contexts[index];
  c._root = root;
  c._currentPage = root;
  c._pausesGame = pausesGame;
  c._activeWhenCurrent = activeWhenCurrent;
}

void eMenu::setCurrentPage(int32_t index, eMenuItemGroup* page) {
  eMenuContext& c = _contexts[index];
  c.discardQuestion();
  // The page replaced goes: the sound page's music preview stops with it
  // (closing the window from there asks the exit question).
  if (c._currentPage && c._currentPage != page) c._currentPage->leave();
  c._currentPage = page;
  page->setDefaultItem();
}

void eMenu::playSound(eSample* sample) {
  if (sample) _emitter->playWithCallback(sample, nullptr);
}

void eMenu::playCheatSound() { playSound(_cheatSound); }

void eMenu::useMedia(eDrawContext* context, int32_t index) {
  assert(index >= 0 && index <= kFont);
  context->setMaterial(index == kFont ? static_cast<eMaterial*>(_font) : _media[index].get(), 0);
}

int32_t eMenu::frustumTest(eDrawContext&) { return VF_INSIDE; }

void eMenu::updatePassMask() { setFlag(NF_PASS2); }

void eMenu::innerDraw(eDrawContext& ctx) {
  if (!_active || !_currentContext || !_font) return;
  ctx.loadTransform();
  if (_media.count) drawBackground(ctx);
  ctx.setMaterial(_font, 0);
  // The pulse runs from 0 to 1: 0.5 at clock 0 and 1 at about 20 ticks, repeating every 81 ticks
  // (81 × 4000/900 = 360 degrees).
  const float pulse = (std::sin(_pulseClock * kPulseDegreesPerTick * kDegree) + 1) * 0.5f;
  _currentContext->_currentPage->draw(&ctx, _font, pulse, menuClock, this);
  // A pausing context shows only its page; the level panels are drawn only in a context that does
  // not pause the game.
  if (_currentContext->_pausesGame) return;
  if (_hubPanelShown) drawHubPanel(ctx);
  if (_statisticsShown) drawLevelStatistic(ctx);
}
