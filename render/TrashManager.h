#pragma once
// Trash mode: the one list of one-frame debug shapes (trashManager, the
// process-wide list; add), drawn over the scene after the draw passes. Debug
// key 'z' switches the mode (beginFrame empties the list and takes trash mode
// from 'z'); the press count of 'Z' picks the one category of five that is
// drawn. In categories 0 to 2 the list is emptied at every update (the
// application's, once a frame), so a shape shows for one frame; in 3 and 4
// shapes pile up while trash mode is on, until button 4 of pad 0 is held. draw
// draws the category that 'Z' picks and the "trash mode: %d" line, leaving
// lighting off; isEnabled, getCategoryCount for other code. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "render/TrashShape.h"

class eTrashManager {
 public:
  // Once per application update, after the input poll; piled-up shapes go
  // while the application's clear button (button 4 of pad 0) is held.
  void update(bool clearButtonHeld);
  // Takes trash mode from 'z' and empties the list.
  void beginFrame();
  // The shapes of the chosen category, in the order queued; then, in trash
  // mode, the mode line on screen. Leaves lighting off.
  void draw();

  // Queues a shape whose fields are set; the list holds a reference.
  void add(eTrashShape* shape) { _shapes.append(eRef<eTrashShape>(shape)); }
  const TArray<eRef<eTrashShape>>& getShapes() const { return _shapes; }

  // Trash mode as last taken from 'z'; other code draws its own debug texts by it.
  bool isEnabled() const { return _enabled; }
  // The modulus of every category choice.
  int32_t getCategoryCount() const { return _categoryCount; }

 private:
  bool _enabled = false;
  int32_t _categoryCount = 5;
  TArray<eRef<eTrashShape>> _shapes;
};

extern eTrashManager trashManager;
