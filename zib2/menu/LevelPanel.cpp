// The menu node's level panels: the hub's column of level pictures with the
// chosen level's counts, the end-of-level statistics and their three small
// pages, which run in context 2 while the game goes on behind them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/Pad.h"
#include "core/Lang.h"
#include "core/math/Helpers.h"
#include "hud/Font.h"
#include "hud/UI.h"
#include "render/DrawContext.h"
#include "render/ScreenRect.h"
#include "zib2/game/LevelList.h"
#include "zib2/menu/Menu.h"
#include "zib2/menu/MenuConstants.h"

namespace {

// All level panels open in this context slot, which setContext marks as not pausing, so innerDraw
// goes on past the page to the hub panel and the statistics while the game keeps running.
constexpr int32_t kPanelContext = 2;
// The end-of-level statistics of this level offer no way back to the hub.
constexpr int32_t kLevelWithoutHub = 18;
// A held stick steps the column about this often.
constexpr float kScrollTicks = 10;
// The height of one picture slot, and how far the column moves in one scroll step. drawHubPanel's
// offset o goes from 0 to ±160 as its sine reaches 90 degrees.
constexpr float kSlotHeight = 160;
constexpr float kGrey = 0.9f;
constexpr float kTextAlpha = 0.8f;
constexpr float kIconAlpha = 0.9f;
constexpr float kTitleWidth = 350;
constexpr float kTitleScale = 0.4f;
// The HUD items whose icons stand for the three kinds: medals, crystals, stars.
constexpr int32_t kKindIcons[eLevelDesc::kMaxItemKinds] = {eUI::kMedals, eUI::kCristals, eUI::kStars};

// The panels' grey text at a left edge.
void drawPanelText(const eFont& font, const eWString& text, float x, float y, float size) {
  eTextItem item;
  item.text = text;
  item.x = int32_t(x);
  item.y = int32_t(y);
  item.size = size;
  item.xGiven = 1;
  item.r = item.g = item.b = kGrey;
  item.alpha = kTextAlpha;
  font.drawText(item);
}

void drawCount(const eFont& font, const char* text, float x, float y, float size) {
  // The narrow count text is widened through eString into the font's wide string type.
  drawPanelText(font, eWString(eString(text)), x, y, size);
}

// The title shrunk to the panels' width.
void drawTitle(const eFont& font, const eWString& title, float x, float y) {
  // fitText takes the scale by reference, so the title is drawn at whatever size it leaves there
  // to fit within kTitleWidth (350).
  float scale = kTitleScale, fitX = 0, fitY = 0;
  eFont::fitText(&font, title, scale, fitX, fitY, kTitleWidth);
  drawPanelText(font, title, x, y, scale);
}

// Hub level j is this entry of the level table.
int32_t hubEntry(int32_t j) { return theGame.firstLevels() + 1 + j; }

// The hub levels the table holds, at most the product's number of them.
int32_t hubLevelCount() {
  // Example: with firstLevels 1 and 20 table entries, wanted is 21 but the table holds only 20 - 1
  // - 1 = 18 levels, so the count is 18. The max with 0 keeps a short table from giving a negative
  // count.
  const int32_t first = theGame.firstLevels();
  const int32_t wanted = first == 1 ? eMenu::kHubLevelsAfterFirst : eMenu::kHubLevels;
  return std::max(0, std::min(wanted, theGame.levelCount() - first - 1));
}

}  // namespace

// Pages B and C refuse back, so the end of a level can be left only through their items.
// _replayItem is added to both pages, so the same item object sits on two pages. Page A's accept
// item is added only by loadHubMedia.
void eMenu::buildLevelPanels() {
  _levelPanelPageB._yOffset = 200;
  _levelPanelPageB._allowsBack = false;
  _levelPanelPageC._yOffset = 200;
  _levelPanelPageC._allowsBack = false;
  _acceptItem.set(theLang.convert("accept"), 43707, &_levelPanelPageA);
  _nextLevelItem.set(theLang.convert("next_level"), 43697, &_levelPanelPageB);
  _replayItem.set(theLang.convert("replay"), 774, &_levelPanelPageB);
  _backToHubItem.set(theLang.convert("back_to_hub"), 43699, &_levelPanelPageB);
  _openNextItem.set(theLang.convert("next_level"), 43705, &_levelPanelPageC);
  _levelPanelPageB.addItem(&_nextLevelItem);
  _levelPanelPageB.addItem(&_replayItem);
  _levelPanelPageB.addItem(&_backToHubItem);
  _levelPanelPageC.addItem(&_openNextItem);
  _levelPanelPageC.addItem(&_replayItem);
  _hubPanelShown = false;
  _statisticsShown = false;
}

// The constructor runs this before buildLevelPanels. The accept item is added to page A here,
// before set gives it its text and command; page A stores the item pointer, so that later set
// still reaches it.
void eMenu::loadHubMedia() {
  std::cout << " ===========================> Loading hub media <===========================" << std::endl;
  _isHub = true;
  _levelPanelPageA.addItem(&_acceptItem);
  _levelPanelPageA._yOffset = 300;
  // A table with fewer hub levels than the product's loads only theirs.
  const int32_t count = hubLevelCount();
  for (int32_t j = 0; j < count; ++j) {
    char name[32];
    // Names count from 1, so hub level j uses levels/level(j+1).bmp, and _levelPictures index j is
    // hub index j.
    std::snprintf(name, sizeof name, "levels/level%d.bmp", j + 1);
    _levelPictures.append(loadMenuMaterial(name));
  }
  _hubOverlayPicture = loadMenuMaterial("projekt/lata.tga");
  _lockPicture = loadMenuMaterial("levels/lock.tga");
  _hubIndex = _hubShownIndex = 0;
  _hubScrollClock = 0;
}

// setContext makes the page both root and current of context 2. changeItem(-1, current) highlights
// the default item as a move from no item. The latches make the press that opened the panel count
// as already held, so it does not also select.
void eMenu::openPanelPage(eLevelPanelItemGroup* page) {
  setContext(kPanelContext, page, false, true);
  _currentContext = &_contexts[kPanelContext];
  page->setDefaultItem();
  page->setSoundEmitter(_emitter.get());
  page->resetSlide();
  playSound(_appearSound);
  page->changeItem(-1, page->_current);
  _selectLatch = true;
  latchHeldInput();
}

// _active takes the listener's answer to the open code. The page is made current either way, but
// innerDraw draws nothing while _active is false.
void eMenu::showLevelPanel(bool allowBack) {
  _active = tell(kOpenCode);
  menuClock = 0;
  _levelPanelPageA._allowsBack = allowBack;
  openPanelPage(&_levelPanelPageA);
  _hubPanelShown = true;
  _hubIndex = 0;
  // The search runs from the last hub level down, so the highest accessible one is chosen.
  // Example: levels 0 to 3 accessible gives 3; with none accessible the index stays 0. Setting
  // _hubShownIndex equal makes the column start still.
  for (int32_t j = hubLevelCount() - 1; j >= 0; --j)
    if (theGame.level(hubEntry(j))->_accessible) {
      _hubIndex = j;
      break;
    }
  _hubShownIndex = _hubIndex;
}

void eMenu::showLevelStatistic(bool second) {
  // Only page B holds this item, so after the level named by kLevelWithoutHub page B offers only
  // next level and replay.
  _backToHubItem._visible = theGame.getLastVisitedLevel() != kLevelWithoutHub;
  _active = tell(kOpenCode);
  _statisticsShown = true;
  openPanelPage(second ? &_levelPanelPageC : &_levelPanelPageB);
}

// Each stick button adds ±1 on top of the stick's value. Example: up held with the stick at rest
// gives 1, above 0.7, so the column steps up; down held gives -1 and it steps down.
float eMenu::hubScrollPush() {
  return deadZone(getPadLeftY(), 0.3f) + (isPadButtonDown(kStickUpButton) ? 1.0f : 0.0f) -
         (isPadButtonDown(kStickDownButton) ? 1.0f : 0.0f);
}

// The clock advances even while a held push is ignored. So once the push is released and made
// again, a step can follow at once if more than 10 ticks have passed.
void eMenu::scrollHub(float dt) {
  // Any push down steps on, but a push up only when it is far.
  const float v = hubScrollPush();
  // A push held since the menu opened scrolls only once let go.
  if (_scrollHeld && !scrolls(v)) _scrollHeld = false;
  if (_scrollHeld) {
    _hubScrollClock += dt;
    return;
  }
  // A down push moves to later levels and an up push to earlier ones; each step resets the clock,
  // so at most one step happens per 10 ticks. With no pictures loaded, count - 1 is -1 and no down
  // step happens. The two conditions cannot both hold, since v < 0 and v > 0.7 exclude each other.
  if (v < 0 && _hubScrollClock > kScrollTicks && _hubIndex < _levelPictures.count - 1) {
    _hubScrollClock = 0;
    ++_hubIndex;
  }
  if (v > 0.7f && _hubScrollClock > kScrollTicks && _hubIndex > 0) {
    _hubScrollClock = 0;
    --_hubIndex;
  }
  _hubScrollClock += dt;
}

bool eMenu::useHudIcon(eDrawContext& ctx, int32_t item) {
  if (!_hudSource || !_hudSource->built()) return false;
  eMaterial* icon = _hudSource->_items[item]->_icons[0].get();
  if (!icon) return false;
  ctx.setMaterial(icon, 0);
  return true;
}

void eMenu::drawHubPanel(eDrawContext& ctx) {
  const float f = backgroundFade();
  int32_t s = _hubIndex;
  float o = 0;
  // During a scroll the column is drawn around the old index, offset by o. Example: 5 ticks after
  // a step, sin(45°)·160 ≈ 113. The offset is negated when moving up.
  if (_hubIndex != _hubShownIndex) {
    s = _hubShownIndex;
    o = std::sin(_hubScrollClock / kScrollTicks * 90 * kDegree) * kSlotHeight;
    if (_hubIndex < _hubShownIndex) o = -o;
  }
  const int32_t pictures = _levelPictures.count;
  // A slot shows its picture, or black where the column has none.
  auto slot = [&](int32_t picture, bool shown, float y, float alpha) {
    if (shown && picture >= 0 && picture < pictures) {
      ctx.setMaterial(_levelPictures[picture].get(), 0);
      drawColoredScreenQuad(400, y, 220, kSlotHeight, 1, 1, 1, alpha);
    } else {
      ctx.setMaterial(_blackMaterial.get(), 0);
      drawColoredScreenQuad(400, y, 220, kSlotHeight, 0, 0, 0, 1);
    }
  };
  // shift is at most ±0.3. It brightens the slot that is moving toward the centre and dims the
  // centre by |shift|. Example: o = 80 gives shift 0.15, centre alpha 0.85 and next slot 0.85.
  const float shift = o / kSlotHeight * 0.3f;
  // Slots sit 160 apart at y -176, -16, 144, 304 and 464; the separation bars at 144 and 304 frame
  // the centre one. The slot two above is drawn only while the column moves.
  slot(s - 2, s >= 2 && o != 0, -176 - o, o < 0 ? 0.4f - shift : 0.4f);
  slot(s - 1, s >= 1, -16 - o, o < 0 ? 0.7f - shift : 0.7f);
  const float centreAlpha = 1 - std::fabs(shift);
  slot(s, true, 144 - o, centreAlpha);
  // The lock is drawn only when the column stands still (s == _hubIndex), and only for a table
  // entry that exists.
  if (s == _hubIndex && _lockPicture && hubEntry(s) < theGame.levelCount() &&
      !theGame.level(hubEntry(s))->_accessible) {
    ctx.setMaterial(_lockPicture.get(), 0);
    drawColoredScreenQuad(400, 144 - o, 220, kSlotHeight, 1, 1, 1, centreAlpha);
  }
  slot(s + 1, s < pictures - 1, 304 - o, o > 0 ? shift + 0.7f : 0.7f);
  slot(s + 2, s < pictures - 2, 464 - o, o > 0 ? shift + 0.4f : 0.4f);
  // After just over 9 ticks the shown index catches up, so the column settles from an offset near
  // the full 160.
  if (_hubIndex != _hubShownIndex && _hubScrollClock > 9) _hubShownIndex = _hubIndex;

  useMedia(&ctx, kSeparationBar);
  drawColoredScreenQuad(0, 144, 640, 2, 1, 1, 1, 0.9f * f);
  drawColoredScreenQuad(0, 304, 640, 2, 1, 1, 1, 0.9f * f);
  useMedia(&ctx, kSeparationBarV);
  drawColoredScreenQuad(400, 0, 2, 480, 1, 1, 1, 0.9f * f);
  drawColoredScreenQuad(618, 0, 2, 480, 1, 1, 1, 0.9f * f);

  // The chosen level's block slides in from the left while the column moves.
  float d = std::fabs(3 * o);
  if (d > 0) d -= 480;
  for (int32_t kind = 0; kind < eLevelDesc::kMaxItemKinds; ++kind) {
    // A kind without an icon loses both its top-row icon and its icon in the chosen level's block.
    if (!useHudIcon(ctx, kKindIcons[kind])) continue;
    drawColoredScreenQuad(40 + 130 * float(kind), 90, 32, 32, 1, 1, 1, kIconAlpha);
    drawColoredScreenQuad(d + 40, 186 + 40 * float(kind), 28, 28, 1, 1, 1, kIconAlpha);
  }
  useMedia(&ctx, kFont);
  for (int32_t kind = 0; kind < eLevelDesc::kMaxItemKinds; ++kind) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", theGame.getCounter(kind));
    drawCount(*_font, text, 80 + 130 * float(kind), 98, 0.45f);
  }
  const int32_t entry = hubEntry(_hubIndex);
  // A locked level's counts show as question marks instead, with three marks for the first kind
  // and two for the others.
  if (theGame.levelCount() && entry < theGame.levelCount()) {
    const eLevelDesc* level = theGame.level(entry);
    drawTitle(*_font, level->_title, d + 40, 155);
    for (int32_t kind = 0; kind < eLevelDesc::kMaxItemKinds; ++kind) {
      char text[32];
      if (level->_accessible)
        std::snprintf(text, sizeof text, "%d / %d", level->_collected[kind], level->_totals[kind]);
      else
        std::snprintf(text, sizeof text, "%s", kind == 0 ? "??? / ???" : "?? / ??");
      drawCount(*_font, text, d + 80, 193 + 40 * float(kind), 0.35f);
    }
  }
  useMedia(&ctx, kGradient);
  drawColoredScreenQuad(400, 0, 220, 145, 1, 1, 1, 0.8f);
  // The same gradient covers the top of the column and, drawn with a negative height from y 448,
  // its bottom.
  drawColoredScreenQuad(400, 448, 222, -145, 1, 1, 1, 0.8f);
  useMedia(&ctx, kFont);
}

void eMenu::drawLevelStatistic(eDrawContext& ctx) {
  const int32_t last = theGame.getLastVisitedLevel();
  // An empty table or an out-of-range last visited level draws nothing at all.
  if (!theGame.levelCount() || last < 0 || last >= theGame.levelCount()) return;
  const eLevelDesc* level = theGame.level(last);
  for (int32_t kind = 0; kind < eLevelDesc::kMaxItemKinds; ++kind)
    if (useHudIcon(ctx, kKindIcons[kind])) drawColoredScreenQuad(40, 116 + 40 * float(kind), 28, 28, 1, 1, 1, kIconAlpha);
  useMedia(&ctx, kFont);
  for (int32_t kind = 0; kind < eLevelDesc::kMaxItemKinds; ++kind) {
    char text[32];
    std::snprintf(text, sizeof text, "%d / %d", level->_collected[kind], level->_totals[kind]);
    drawCount(*_font, text, 80, 123 + 40 * float(kind), 0.35f);
  }
  drawTitle(*_font, level->_title, 40, 70);
  useMedia(&ctx, kSeparationBar);
  drawColoredScreenQuad(20, 250, 640, 2, 0.8f, 0.8f, 1.0f, 0.9f * backgroundFade());
  useMedia(&ctx, kFont);
}

void eMenu::drawLevelCounters(eDrawContext& ctx) {
  eMenuItemGroup* page = currentPage();
  // Counters show only under a root page that allows them, has at least five items and has been up
  // for 2 ticks, once counter 0 is nonzero and a HUD source is set.
  if (!page || !page->showsLevelCounters() || page->_parent || page->_items.count < 5 || menuClock < 2 ||
      theGame.getCounter(0) == 0 || !_hudSource)
    return;
  const eMenuItem* first = nullptr;
  for (const eMenuItem* item : page->_items)
    if (item->_visible) {
      first = item;
      break;
    }
  if (!first) return;
  // x0 comes from the first visible item, so the row lines up with the item column: icons from x0
  // + 40 and text from x0 + 80, 180 apart.
  const float x0 = first->_x - 40;
  theGame.commitSession();
  const int32_t last = theGame.getLastVisitedLevel();
  if (last < 0 || last >= theGame.levelCount()) return;
  for (int32_t kind = 0; kind < eLevelDesc::kMaxItemKinds; ++kind)
    if (useHudIcon(ctx, kKindIcons[kind]))
      drawColoredScreenQuad(x0 + 40 + 180 * float(kind), 330, 32, 32, 1, 1, 1, kIconAlpha);
  useMedia(&ctx, kSeparationBar);
  drawColoredScreenQuad(x0 + 40, 314, 640, 2, 1, 1, 1, kIconAlpha);
  useMedia(&ctx, kFont);
  for (int32_t kind = 0; kind < eLevelDesc::kMaxItemKinds; ++kind) {
    const eString text = levelCounterText(kind);
    drawCount(*_font, text.c_str(), x0 + 80 + 180 * float(kind), 338, 0.45f);
  }
}

// Outside a hub the last visited level is read without a range check; drawLevelCounters checks the
// range before it calls this.
eString eMenu::levelCounterText(int32_t kind) const {
  // The hub holds nothing to collect: its page shows the game's totals.
  if (_isHub) return eString::format("%d/%d", theGame.getCounter(kind), theGame.sumItems(kind));
  const eLevelDesc* level = theGame.level(theGame.getLastVisitedLevel());
  return eString::format("%d/%d", level->_collected[kind], level->_totals[kind]);
}
