#pragma once
// Menu pages made for the tests: items described one letter each, a
// listener and controls that log what the page tells them.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "hud/Font.h"
#include "zib2/menu/MenuItemGroup.h"
#include "zib2/menu/MenuListener.h"

// Records every code it receives.
class MenuTestListener : public eMenuListener {
 public:
  bool menuCallback(int32_t code) override {
    codes.push_back(code);
    return true;
  }
  std::vector<int32_t> codes;
};

// A group attached to an item: an interactive control or a plain sub-page.
// Logs "<name> select" and the like; when it draws its items it records
// where and draws the item's text at the grey level it is given, opaque.
class MenuTestControl : public eMenuItemGroup {
 public:
  MenuTestControl(std::vector<std::string>& log, const char* name, bool interactive)
      : _log(log), _name(name), _interactive(interactive) {}

  bool isInteractive() override { return _interactive; }
  void select() override { _log.push_back(_name + " select"); }
  void deselect() override { _log.push_back(_name + " deselect"); }
  void updateInteractive() override { _log.push_back(_name + " update"); }
  bool drawsItems() override { return _draws; }
  void drawItem(float& y, float size, eFont* font, eMenuItem* item, float r, float g, float b) override {
    _drawn.push_back({y, size, item->_x, r});
    eTextItem text;
    text.text = item->_text;
    text.x = int32_t(item->_x);
    text.y = int32_t(y);
    text.size = size;
    text.xGiven = 1;
    text.r = r;
    text.g = g;
    text.b = b;
    font->drawText(text);
  }

  struct Drawn {
    float y, size, x, grey;
  };
  bool _draws = false;
  std::vector<Drawn> _drawn;

 private:
  std::vector<std::string>& _log;
  std::string _name;
  bool _interactive;
};

// A page of items given one letter each: 's' selectable, 'D' selectable and
// default, 'd' disabled, 'e' disabled but default, 'h' hidden, 'H' hidden
// but default.
struct MenuTestPage {
  explicit MenuTestPage(const std::string& layout = "") {
    for (char c : layout) add(c);
  }
  eMenuItem& add(char kind = 's') {
    eMenuItem& item = items.emplace_back();
    item._enabled = kind != 'd' && kind != 'e';
    item._visible = kind != 'h' && kind != 'H';
    item._isDefault = kind == 'D' || kind == 'e' || kind == 'H';
    page.addItem(&item);
    return item;
  }
  std::deque<eMenuItem> items;  // stays where it is as it grows
  eMenuItemGroup page;
};
