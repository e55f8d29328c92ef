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

void eTrashManager::draw() {
  _enabled = isDebugKeyOn('z');
  glDisable(GL_LIGHTING);
  theDrawContext->setMaterial(nullptr, 0);
  const int32_t mode = getDebugKeyCount('Z') % _categoryCount;
  for (int32_t i = 0; i < _shapes.count; ++i)
    if (_shapes[i]->_category == mode) _shapes[i]->draw();
  if (_enabled && getDebugKeyCount('z') % 3 == 0) drawScreenTextf(0, 0, "trash mode: %d", mode);
}
