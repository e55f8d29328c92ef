// The debug drawing of collision boxes (debug key 'J').
#include <GL/gl.h>

#include "collision/ALBox.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "scene/Group.h"
#include "scene/LateKind.h"

namespace {
const eLateKind kDrawObserverKind("eObserver");
}  // namespace

void eALBox::drawDebug(eDrawContext& ctx) {
  if (!isRegistered()) return;
  // With bit 8 of the 'J' key count set, only boxes of actor nodes are drawn.
  if ((getDebugKeyCount('J') & 8) && !kActorKind.test(_node)) return;
  float r = 1, g = 1, b = 1;
  const eGroup* group = eKindCast<eGroup>(_node);
  // Observer nodes and groups named as static boxes are drawn white, whatever the box kind.
  const bool white = kDrawObserverKind.test(_node) || (group && group->_name.startsWith("#static albox of"));
  if (!white) {
    // From white, each case clears channels: BULLET green, ENTRY blue, INTERACTIVE red, any other
    // kind cyan.
    switch (_kind) {
      case BULLET: r = b = 0; break;
      case ENTRY: r = g = 0; break;
      case INTERACTIVE: g = b = 0; break;
      default: r = 0; break;
    }
  }
  ctx.beginDebugDraw();
  glPushMatrix();
  // The box is drawn under the matrix of the stack's base entry, restored by the pop below.
  glLoadMatrixf(ctx._stack.baseEntry().matrix.m);
  glColor3f(r, g, b);
  eBox3 box;
  drawBox(*getBox(&box), false);
  glPopMatrix();
  ctx.invalidateTransform();
  ctx.endDebugDraw();
}
