// The whole-scene frame: the frame bracket around the draw passes, the
// one-frame debug shapes and the one-frame traversal dump of debug key '^'.
#include <GL/gl.h>

#include <string>

#include "core/io/IndentStream.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "render/TrashManager.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"

namespace {
void dumpLine(const char* text) {
  static const std::string separator = "// " + std::string(77, '-') + " // ";
  theFrameDump << separator << eIndentStream::endl << text << eIndentStream::endl;
}
}  // namespace

void eScene::draw(eDrawContext& ctx, eObserver* observer) {
  ctx.setAmbient(ePoint4(_ambient[0], _ambient[1], _ambient[2], _ambient[3]));
  ctx.beginFrame(observer);
  ctx._stack.push();
  drawPasses(ctx, observer);
  ctx._stack.pop();
  // The debug shapes draw in the pure view.
  glLoadMatrixf(ctx._stack.top());
  ctx.invalidateTransform();
  trashManager.draw();
  ctx.endFrame();
  if (isDebugKeyOn('^')) {
    dumpLine("and after all we are only ordinary men...");
    // One frame only: as if the key were pressed again.
    setDebugKeyCount('^', uint8_t(getDebugKeyCount('^') + 1));
  }
}

// A node is drawn in a pass when its flags hold every bit of the pass mask;
// groups carry their descendants' pass bits, so a pass skips whole subtrees.
void eScene::drawPasses(eDrawContext& ctx, eObserver*) {
  if (ctx._axes) {
    glLoadMatrixf(ctx._stack.top());
    drawAxes(1000);
  }
  const bool single = isDebugKeyOn('"');
  const uint32_t base = isDebugKeyOn('v') ? NF_VISIBLE : NF_VISIBLE | NF_ENABLED;
  if (isDebugKeyOn('^')) dumpLine("pass#1");
  ctx._passMask = single ? base : base | NF_PASS1;
  outerDraw(ctx);
  if (!single) {
    if (isDebugKeyOn('^')) dumpLine("pass#2");
    ctx._passMask = base | NF_PASS2;
    outerDraw(ctx);
  }
  if (isDebugKeyOn('w')) {
    ctx.setCullFace(GL_BACK);
    ctx._passMask = base | NF_PASS3;
    outerDraw(ctx);
  }
  ctx.setCullFace(GL_BACK);
}
