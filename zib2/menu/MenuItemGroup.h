#pragma once
// A menu page, or an interactive control attached to an item (eMenuItemGroup):
// an ordered list of items (not owned) with one current item, the parent page
// that back returns to, its back command, and the 26 operations through which
// the menu node drives it once a frame, with their defaults. The node owns
// input, sounds, questions and the open state; a page answers the node's
// questions and draws itself. setDefaultItem, selectNext/selectPrevious
// (wrapping, tell interactive controls through changeItem), enterItem (the
// command to the eMenuListener, then kGoToPage with the sub-page, else 0),
// isBackItem, isSelectPressed (pad button 0 or Enter's scan code 0x1C, unless
// the current item's control is interactive). A page must hold an item whenever
// it can be current: the node checks the count first, and getCurrentItem
// asserts the page has items.
//
// Pages are embedded in the objects that build them and never deleted through
// this class (non-virtual destructor: -Wall's delete-non-virtual-dtor warning
// on such a delete stands guard).
//
// zib2/menu/MenuColumn: the default draw, the visible items as a vertically
// centred column in the 640 x 480 overlay at the menu clock it is given: each
// item slides in from the right two ticks after the one above and fades in,
// with the select bar (a white quad through the node's select-bar picture,
// pulsing) behind a selectable current item. Wrapped lines are cut by
// eFont::getLine, where a cut that takes nothing draws the rest as one line (so
// a word wider than the line cannot stall the frame); they are cut again on
// every frame, twice (centring and drawing): pages are short and nothing is
// cached.
#include <cstdint>

#include "core/lang/TArray.h"
#include "zib2/menu/MenuItem.h"

class eDrawContext;
class eFont;
class eMenuListener;
class eMenuMedia;
class eSndEmiter;

class eMenuItemGroup {
 public:
  // Results of enterItem besides 0 (the item was final: the menu closes).
  static constexpr int32_t kGoToPage = -0xd0000;    // the page argument names the page to show
  static constexpr int32_t kStayOnPage = -0xc0000;  // stay, with the enter sound

  eMenuItemGroup() = default;
  eMenuItemGroup(const eMenuItemGroup&) = delete;
  eMenuItemGroup& operator=(const eMenuItemGroup&) = delete;
  ~eMenuItemGroup() = default;

  // The operations the menu node calls, in this order.

  // Sends the current item's command, then goes to its group when it has one.
  virtual int32_t enterItem(eMenuItemGroup*& page, eMenuListener* listener);
  // The first selectable default item, else the first selectable, else 0;
  // tells no control (callers send changeItem).
  virtual void setDefaultItem();
  // dt in ticks of 1/30 s; the current item's interactive control runs.
  virtual int32_t update(float dt);
  // A non-zero result replaces update's.
  virtual int32_t preUpdate(float) { return 0; }
  virtual void enter() {}
  virtual void leave() {}
  virtual void endAskMode() {}
  // The column at the menu clock (ticks since the page was shown); pulse
  // (0..1) is for pages that draw otherwise. The font is current on entry
  // and on return.
  virtual void draw(eDrawContext* context, eFont* font, float pulse, float clock, eMenuMedia* media);
  virtual bool isIdle() { return true; }
  // False for a control edited in place rather than entered.
  virtual bool isPage() { return true; }
  // Tells the interactive controls of the two items (-1 none) that the
  // current item changed.
  virtual void changeItem(int32_t from, int32_t to);
  // Whether this group, attached to an item, draws that item itself.
  virtual bool drawsItems() { return false; }
  // Draws the item at y (which it may move) at size, grey level r = g = b.
  virtual void drawItem(float& /*y*/, float /*size*/, eFont*, eMenuItem*, float, float, float) {}
  // Pad button 0 or Enter held, unless an interactive control owns button 0.
  virtual bool isSelectPressed();
  virtual bool allowsBack() { return true; }
  virtual bool isNavigable() { return true; }
  virtual bool holdsFocus() { return true; }
  virtual bool isInteractive() { return false; }
  virtual void updateInteractive() {}
  virtual void select() {}
  virtual void deselect() {}
  // False skips the menu context whose root this is.
  virtual bool isAvailable() { return true; }
  virtual bool showsLevelCounters() { return true; }
  // The answer flags of the question this page asked.
  virtual void answer(int32_t) {}
  // A page to show over this one as a question, or null.
  virtual eMenuItemGroup* getQuestion() { return nullptr; }
  virtual void setSoundEmitter(eSndEmiter* emitter) { _soundEmitter = emitter; }

  void addItem(eMenuItem* item) { _items.append(item); }
  eMenuItem* getCurrentItem() const;
  // Questions (the items after the text whose mask names a button): marks
  // the buttons held now, so that a press already held does not answer.
  void updateButtonStates();
  // The first answer whose button went down since it was last seen up
  // answers the asking page with its flags: true. Otherwise records what is
  // held and answers false.
  bool findPressedButtonItem(eMenuItemGroup* askingPage);
  // No control is told.
  void setCurrentIndex(int32_t index) { _current = index; }
  // Move to the next or previous selectable item, wrapping round; false
  // (nothing changed) when there is no other.
  bool selectNext();
  bool selectPrevious();
  // Every item back off screen, to slide in afresh.
  void resetSlide();
  // An item leading to this page's parent: the node takes choosing it as back.
  bool isBackItem(const eMenuItem* item) const { return _parent && item->_group == _parent; }

  float _scale = 0.5f;  // of the whole page, times each item's
  int32_t _current = 0;
  TArray<eMenuItem*> _items;
  eMenuItemGroup* _parent = nullptr;    // null on a root page
  int32_t _backCommand = 0;             // sent when the page is left with back
  float _yOffset = 0;                   // of the column, times _scale
  eSndEmiter* _soundEmitter = nullptr;  // the menu's, on which controls play

 private:
  bool hasInteractiveGroup(int32_t index);
  // Makes index current after telling the controls.
  void moveTo(int32_t index);
};
