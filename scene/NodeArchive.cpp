// The archive form of nodes and its conversions of older versions.
#include "anim/Ctrl.h"
#include "collision/ALBox.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "scene/Group.h"
#include "scene/Node.h"

void eNode::serialize(eArchive& ar) {
  const bool loading = ar.isLoading();
  const int32_t v = ar.version();
  ar.serializeString(_name);
  eObject* parent = _parent;
  // The parent is stored as an uncounted object reference. On loading, a parent that is not a
  // group stops the load with a fatal archive error.
  ar.serializeObjectUncounted(&parent);
  if (loading) {
    if (parent && !parent->isKindOf(&eGroup::typeInfo))
      E_ARCHIVE_FATAL("%s: the parent of node \"%s\" is no group.", ar.displayName(), _name.c_str());
    _parent = static_cast<eGroup*>(parent);
  }
  ar.serialize(_color);
  // Versions up to 85 are reported as errors, but loading goes on.
  if (loading && v <= 85) errorAt("Node", 169)("eNode::serialize(): ar.version() 86 required.");
  if (v < 130) {
    eBox3 box;
    ar.serialize(box.min);
    ar.serialize(box.max);
    if (loading) loadOldBox(box);
  }
  ar.serializeRef(_albox);
  ar.serialize(_flags);
  if (v >= 95) {
    // An empty sphere is written with a zero centre, so the stored bytes do not depend on a stale
    // centre.
    if (!loading && _sphere.radius < 0) _sphere.centre = ePoint3{0, 0, 0};
    ar.serialize(_sphere.centre);
    ar.serialize(_sphere.radius);
  } else if (loading) {
    // Archives before 95 hold no sphere, so it is recomputed on first use.
    markBoundDirty();
  }
  ar.serializeRef(_alphaCtrl);
  if (v >= 103) ar.serialize(_noCollide);
  if (!loading) return;
  if (v < 90) _flags ^= NF_ENABLED;  // the stored bit meant disabled
  if (v < 94) _flags |= NF_UPDATED;
  // Before 102, a set bit 0x2 meant the node collides with nothing ignored (0). In 102 the same
  // bit meant all categories ignore it (255).
  if (v < 102) _noCollide = (_flags & 0x2) ? 0 : 255;
  if (v == 102) _noCollide = (_flags & 0x2) ? 255 : 0;
  // Every loaded node restarts enabled, whatever its current enabled bit.
  _flags |= NF_INIT_ENABLED;
}
