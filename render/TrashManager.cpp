#include "render/TrashManager.h"

#include <GL/gl.h>

#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"

eTrashManager trashManager;

void eTrashManager::beginFrame() {
  _enabled = isDebugKeyOn('z');
  _shapes.clear();
}

// Categories 0 to 2 live one frame; 3 and 4 pile up in trash mode until
// the clear button is held.
void eTrashManager::update(bool clearButtonHeld) {
  if (getDebugKeyCount('Z') % _categoryCount < 3) beginFrame();
  if (!isDebugKeyOn('z')) beginFrame();
  if (clearButtonHeld) beginFrame();
}

void eTrashManager::draw() {
  _enabled = isDebugKeyOn('z');
  glDisable(GL_LIGHTING);
  theDrawContext->setMaterial(nullptr, 0);
  const int32_t mode = getDebugKeyCount('Z') % _categoryCount;
  for (int32_t i = 0; i < _shapes.count; ++i)
    if (_shapes[i]->_category == mode) _shapes[i]->draw();
  if (_enabled && getDebugKeyCount('z') % 3 == 0) drawScreenTextf(0, 0, "trash mode: %d", mode);
}
