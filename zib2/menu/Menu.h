#pragma once
// The menu node (eMenu, class record under eGroup, its own dispatcher taking
// "-menuserialize"): the one scene node that runs every menu of the game,
// published as theMenu once built and cleared by its destructor; there is one
// menu node at a time. It lives in the application's 640 x 480 overlay group,
// reads pad 0 in its node update (every frame, also while the game is frozen),
// shows the current page of one of four contexts and the questions pages ask,
// loads the menu pictures and talks to the application only through its
// listener. It is the cheat detector's sound server (theGame._cheats) while it
// lives.
//
// Four eMenuContext slots (root, current page, pauses the game, open state kept
// while another is current, asking page). The node update (MenuUpdate.cpp) is
// the whole menu logic and runs once a frame: a handful of virtual calls on the
// current page and its items; nothing is allocated. It takes the first context
// whose root is available (none: only the children update), switches contexts
// (a pausing one opens without the appear sound or a page reset; leaving
// restores the open state) and otherwise runs, in order: the asking page's
// preUpdate/update (1 forces a close, "forceBreak") and its question (attached
// with "ATTACHING question", answered by a newly pressed bound button,
// dismissed when no longer asked), the pulse and menu clocks, the menu key (pad
// buttons 8 or 9; _ignoreMenuKey until both are up; only where allowsBack),
// select (the page's isSelectPressed) and back (button 2), both off while the
// cheat entry button is held, the menu key as back on a sub-page, a back item
// as back with its command, back (the enter sound; to the parent at the item
// that led there, or on a question: 1689, then the text item's flags; on a root
// page: close), opening (-0xf0000 to the listener, whose false keeps it closed)
// and closing (-0xe0000), the children, the stick (left Y plus buttons 10 and
// 13, once per push beyond 0.7 up and at -0.7 down) and select (a question's
// answer, a sub-page, the enter sound, or a final item that closes in the same
// frame). A button that answered a question is neither select nor back while it
// stays held. innerDraw draws the open context's page with the default font at
// the menu clock, pulsing once in 81 ticks; frustumTest answers inside; the
// menu keeps only the blended-pass bit.
//
// Pictures (loadMenuMaterial) go through the shared scene cache, so a menu made
// at the next level load reuses what the cache still holds: the compiled cache
// "menu/compiled/<name with '\', '/', '.' as '_'>.em" (a root that is no
// material is fatal; a missing file throws the file layer's exception), or
// under "-menuserialize" the TGA "menu/<name>" palettised (makeMenuMaterial:
// alpha kept when the bitmap has it, two-sided, blended, clamped, white
// diffuse) and saved with "saving <path>" on standard error through the media
// path, so into the save folder, which reads search first; the plasma's slot
// (5) holds the black checkerboard material for now. The four sounds come from
// the sample registry and play (playSound, also the cheats' sound) on the
// menu's own ambient emitter, its child, which the current page is given each
// frame for its controls.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "app/CheatCode.h"
#include "audio/EmitterKinds.h"
#include "render/Material.h"
#include "scene/Group.h"
#include "zib2/menu/LevelPanelItemGroup.h"
#include "zib2/menu/MenuMedia.h"

class eFont;
class eMenuItemGroup;
class eMenuListener;
class eMenuPlasmaModyfier;
class eSample;
class eUI;

// One slot of the menu: the page it opens on and the page shown now.
struct eMenuContext {
  eMenuItemGroup* _root = nullptr;         // shown when the menu opens in this context
  eMenuItemGroup* _currentPage = nullptr;  // a question while one is open
  bool _pausesGame = false;                // becoming current opens the menu
  bool _activeWhenCurrent = false;         // open state kept while another context is current
  eMenuItemGroup* _askingPage = nullptr;   // the page that asked the open question; null: none

  // The asking page current again, the question gone (nothing when none is open).
  void discardQuestion();
};

class eMenu : public eGroup, public eCheatCode::SoundServer, public eMenuMedia {
  E_DECLARE_CLASS(eMenu);

 public:
  // The codes the menu sends its listener when it opens and closes. On an
  // opening by the menu key, false from the listener keeps the menu closed.
  static constexpr int32_t kOpenCode = -0xf0000;
  static constexpr int32_t kCloseCode = -0xe0000;
  static constexpr int32_t kContextCount = 4;
  // Pictures in _media order; the plasma (5) is built, not loaded.
  enum : int32_t { kSelectBar, kSeparationBar, kSeparationBarV, kGradient, kBackground, kPlasma, kCloud1, kCloud2 };
  static const char* const kPictureNames[8];

  // "-menuserialize": pictures are made from "menu/<name>" and written to
  // the compiled cache rather than read from it.
  static bool menuSerialize;
  // Ticks since the current page was shown (the pages' slide clock).
  static float menuClock;
  // Ticks of menu updates, never reset: the clouds drift with it.
  static float cloudClock;
  // The backdrop stays at full strength until the menu closes or the menu
  // key is pressed while open.
  static bool backgroundFadedIn;
  // Hub levels begin after the first levels: 21 of them with one first
  // level, else 9.
  static constexpr int32_t kHubLevelsAfterFirst = 21;
  static constexpr int32_t kHubLevels = 9;

  static int32_t dispatcher(eObject* object, eMsg* message);
  // The compiled cache's name of a picture: '\', '/' and '.' become '_'.
  static eString compiledName(const char* picture);
  // The material of a menu picture, its textures uploaded (needs the draw
  // context): from "menu/compiled/<compiled name>.em" through the scene
  // cache, or under menuSerialize made from the bitmap and saved there.
  static eRef<eMaterial> loadMenuMaterial(const char* picture);
  // The compiled form of a picture: palettised (with alpha when the bitmap
  // has it), two-sided, blended, clamped, white diffuse.
  static eRef<eMaterial> makeMenuMaterial(eBitmap* bitmap);

  // The class factory's menu has no listener: nobody is told anything. The
  // level panels' texts come from the language table, whose tags must exist;
  // the hub's pictures load when the level's "isHub" reads "true".
  explicit eMenu(eMenuListener* listener = nullptr);
  ~eMenu() override;

  // The node update, dt and time in ticks of 1/30 s.
  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;
  // The current page while open, at the menu clock, pulsing.
  void innerDraw(eDrawContext& ctx) override;
  // Wholly inside the view: the menu is never culled.
  int32_t frustumTest(eDrawContext& ctx) override;
  // The menu draws in the blended pass only, whatever its children do.
  void updatePassMask() override;

  void playCheatSound() override;
  void useMedia(eDrawContext* context, int32_t index) override;

  // Tells the listener (open or close) when the state changes; the page stays.
  void setActive(bool open);
  bool isActive() const { return _active; }
  void setContext(int32_t index, eMenuItemGroup* root, bool pausesGame, bool activeWhenCurrent);
  // Any question of the context dropped; the page's default item current.
  void setCurrentPage(int32_t index, eMenuItemGroup* page);
  // Plays the sample (null: nothing) on the menu's emitter.
  void playSound(eSample* sample);

  // The level panels, shown in context 2 while the game runs on.
  // The hub's column, opened on the last accessible hub level.
  void showLevelPanel(bool allowBack);
  // The end of the level: page C (opening the next level) when second, else B.
  void showLevelStatistic(bool second);
  int32_t getHubIndex() const { return _hubIndex; }
  // The level's HUD gadget, whose icons the panels show; null: none.
  void setHudSource(eUI* source) { _hudSource = source; }
  // The backdrop under the page while the menu is open.
  void drawBackground(eDrawContext& ctx);
  // A layer of count clouds of the bound picture, drifting right on the cloud clock.
  void drawClouds(float speed, float size, float phase, float phaseStep, float alpha, float brightness, int32_t count);

  eMenuContext& context(int32_t index) { return _contexts[index]; }
  eMenuContext* currentContext() const { return _currentContext; }
  eMenuItemGroup* currentPage() const { return _currentContext ? _currentContext->_currentPage : nullptr; }

  int32_t _stickState = 0;  // -1, 0, 1: the last stick move; 0 once back inside the dead band
  bool _selectLatch = false;
  bool _backLatch = false;
  bool _active = false;
  bool _menuKeyLatch = false;
  // The stick was held when the hub panel opened: no scrolling until it is let go.
  bool _scrollHeld = false;
  float _pulseClock = 0;
  eMenuListener* _listener = nullptr;
  eFont* _font = nullptr;  // the default font, which lives for the run
  eMenuContext _contexts[kContextCount];
  eMenuContext* _currentContext = nullptr;  // null until the first update with a context
  eRef<eSndEmiterAmb> _emitter;             // a child; the pages play on it too
  eRef<eMaterial> _blackMaterial;           // dark bands and empty picture slots (the plasma's, for now)
  TArray<eRef<eMaterial>> _media;
  eSample* _moveSound = nullptr;
  eSample* _enterSound = nullptr;
  eSample* _appearSound = nullptr;
  eSample* _cheatSound = nullptr;
  // Pad buttons 8 and 9 do nothing until both are up (set by the movie player).
  bool _ignoreMenuKey = false;

  // The level panels.
  eMenuPlasmaModyfier* _plasma = nullptr;  // held by the plasma's bitmap
  TArray<eRef<eMaterial>> _levelPictures;   // of the hub levels, in order
  eRef<eMaterial> _hubOverlayPicture;
  eRef<eMaterial> _lockPicture;
  eUI* _hudSource = nullptr;  // the level's, set at each level load
  eLevelPanelItemGroup _levelPanelPageA;  // the hub
  eLevelPanelItemGroup _levelPanelPageB;  // the end of a level
  eLevelPanelItemGroup _levelPanelPageC;  // the end of a level that opens the next
  eMenuItem _acceptItem, _nextLevelItem, _replayItem, _backToHubItem, _openNextItem;
  bool _hubPanelShown = false;
  bool _statisticsShown = false;
  int32_t _hubIndex = 0;       // the chosen hub level
  int32_t _hubShownIndex = 0;  // where the column stands; differs while it scrolls
  float _hubScrollClock = 0;   // ticks since the last scroll step
  bool _isHub = false;

 private:
  // The listener's answer; true without a listener.
  bool tell(int32_t code);
  // What is held as the menu opens (a key or the stick carried over from
  // play) counts as already pressed: it acts only once let go and pressed
  // again. Every opening runs it: the menu key, a pausing context,
  // setActive, a level panel.
  void latchHeldInput();
  // The context-2 page of a panel made current and shown.
  void openPanelPage(eLevelPanelItemGroup* page);
  void buildLevelPanels();
  void loadHubMedia();
  // One step of the hub column under the stick, before the page logic.
  void scrollHub(float dt);
  // The hub column's push: the left stick's Y past a dead zone of 0.3 and
  // the two stick buttons. Any push down scrolls, a push up beyond 0.7.
  static float hubScrollPush();
  static bool scrolls(float push) { return push < 0 || push > 0.7f; }
  // sin(10 T) up to 1 over the first nine ticks, or 1 once faded in.
  float backgroundFade() const;
  void drawHubPanel(eDrawContext& ctx);
  void drawLevelStatistic(eDrawContext& ctx);
  // The current level's counts under a root page of at least five items.
  void drawLevelCounters(eDrawContext& ctx);

 public:
  // A kind's count under the page, "collected/total": the last visited
  // level's (which must be in the table), or in a hub the game's totals.
  eString levelCounterText(int32_t kind) const;

 private:
  // The first icon of a HUD item bound; false when there is no icon to bind.
  bool useHudIcon(eDrawContext& ctx, int32_t item);
};

// The one menu node, or null.
extern eMenu* theMenu;

// The menu library's registration: eMenu and the menu-active hook.
void registerMenuClasses();
