/*
 * Holds a drawable leaf's material and its own-space box, which is recomputed lazily through
 * NF_BOX_DIRTY and frozen by NF_BOX_FIXED. Setting a material picks the node's draw pass, unless a
 * lock holds the current one. On update and reset, when the node has a collision box, that box is
 * refitted to the world box through the parent transform. Serialization writes the material and,
 * from archive version 130 onwards, the box. Debug dumps and a debug box are driven by the press
 * counters of several keys.
 */
#include "scene/Geometry.h"

#include <ostream>

#include "collision/ALBox.h"
#include "core/io/Archive.h"
#include "core/math/Matrix4.h"
#include "core/math/MathText.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "scene/NodeVisitor.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eGeometry, "eGeometry", 0x034567FD, &eNode::typeInfo, abstract, eNode::dispatcher)

int32_t eGeometry::IC = 0;

eGeometry::eGeometry() { ++IC; }

eGeometry::eGeometry(const eString& name, eGroup* parent, eMaterial* material) : eNode(name, parent) {
  ++IC;
  setMaterial(material);
}

eGeometry::eGeometry(const eGeometry& source, eCloner& cloner)
    : eNode(source, cloner), _material(source._material), _box(source._box) {
  ++IC;
}

eGeometry::~eGeometry() {
  _material = nullptr;
  --IC;
}

void eGeometry::setMaterial(eMaterial* material) {
  if (_flags & NF_MATERIAL_LOCKED) return;
  _material = material;
  // Blended materials go to pass 2 and all others, null included, to pass 1.
  setPassMask(material && material->isBlended() ? NF_PASS2 : NF_PASS1);
}

void eGeometry::setMaterialLock(bool on) {
  if (on)
    _flags |= NF_MATERIAL_LOCKED;
  else
    _flags &= ~NF_MATERIAL_LOCKED;
}

void eGeometry::setCollisionDisabled(bool on) {
  if (on)
    _flags |= NF_COLLISION_DISABLED;
  else
    _flags &= ~NF_COLLISION_DISABLED;
}

void eGeometry::setBox(const eBox3& box) {
  _box = box;
  _flags &= ~NF_BOX_DIRTY;
}

const eBox3& eGeometry::getBox() {
  if (_flags & NF_BOX_DIRTY) {
    computeBox();
    _flags &= ~NF_BOX_DIRTY;
  }
  return _box;
}

void eGeometry::invalidateBox() {
  // A fixed box is never invalidated. An already dirty box returns early, which also skips marking
  // the bound dirty again.
  if (_flags & (NF_BOX_FIXED | NF_BOX_DIRTY)) return;
  _flags |= NF_BOX_DIRTY;
  markBoundDirty();
}

void eGeometry::addBoxTo(eBox3& box) { box.merge(getBox()); }

const eBox3& eGeometry::computeBox() {
  // The base geometry has no shape, so it stores an empty box: a min x of 1 above a max x of 0.
  _box.min.x = 1;
  _box.max.x = 0;
  return _box;
}

void eGeometry::refitCollisionBox() {
  eTransform* t = getParentTransform();
  // A node without a parent transform is taken to be in world space.
  const eMatrix4 m = t ? t->getWorld().getMatrix() : eMatrix4::identityMatrix();
  const eBox3 world = m.transformBox(getBox());
  _albox->setBounds(world.min.x, world.min.y, world.min.z, world.max.x, world.max.y, world.max.z);
}

void eGeometry::update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) {
  eNode::update(ctx, dt, time, parentWorld, parentChanged);
  // The world-change flag persists until a node with collision clears it, so a move during frames
  // without collision is still refitted later.
  if (parentChanged) _flags |= NF_WORLD_CHANGED;
  if (hasCollision() && (_flags & NF_WORLD_CHANGED)) {
    _flags &= ~NF_WORLD_CHANGED;
    if (_albox) refitCollisionBox();
  }
}

void eGeometry::reset(eAnimate* ctx) {
  eNode::reset(ctx);
  if (_albox) refitCollisionBox();
}

void eGeometry::serialize(eArchive& ar) {
  eNode::serialize(ar);
  ar.serializeRef(_material);
  // From version 130 the box is stored here. Older archives keep a placeholder object record in
  // this place, which is skipped on load and written as a null object on save.
  if (ar.version() < 130) {
    // Older archives keep the box in the node body; this record is unused.
    if (ar.isLoading()) {
      ar.discardObject();
    } else {
      eObject* none = nullptr;
      ar.serializeObject(&none);
    }
    return;
  }
  eBox3 box = _box;
  // Any box whose max x is not at least its min x, a NaN box included, is saved as the canonical
  // empty box from 1,1,1 to 0,0,0.
  if (ar.isSaving() && !(box.max.x >= box.min.x)) box = {{1, 1, 1}, {0, 0, 0}};
  ar.serialize(box.min);
  ar.serialize(box.max);
  if (ar.isLoading()) _box = box;
}

int32_t eGeometry::accept(eNodeVisitor* visitor) { return visitor->visitGeometry(this); }

eString eGeometry::describe() {
  eString text = eNode::describe();
  text += (_flags & NF_BOX_DIRTY) ? "BD/" : "__/";
  text += (_flags & NF_BOX_FIXED) ? "BS" : "__";
  return text;
}

void eGeometry::dump(std::ostream& os, int32_t indent) {
  if (isDebugKeyOn('"')) {
    os << eString(' ', indent).c_str() << "& Geometry" << describe().c_str() << "         - boxBound: "
       << ((_flags & NF_BOX_DIRTY) ? "D" : "_") << ((_flags & NF_BOX_FIXED) ? "S" : "_") << "   " << _box << "\n";
  }
  eNode::dump(os, indent);
}

// The debug box: only while the double-quote key is on, and only for updated
// nodes unless bit 2 of its count asks for all.
void eGeometry::innerDraw(eDrawContext& context) {
  eNode::innerDraw(context);
  // Bit 0 of the count switches the box on, bit 1 adds the node's name, and bit 2 includes nodes
  // that are not updated.
  const uint8_t c = getDebugKeyCount('"');
  if (!(c & 1)) return;
  if (!(_flags & NF_UPDATED) && !(c & 4)) return;
  const bool storedOnly = isDebugKeyOn('X');
  // With X on, only dirty nodes are drawn, and from the stored box without recomputing it.
  if (storedOnly && !(_flags & NF_BOX_DIRTY)) return;
  const eBox3 box = storedOnly ? _box : getBox();
  if (box.isEmpty()) return;
  float r = 1, g = 1, b = 1;
  if (isDebugKeyOn('S')) {
    // Boxes inside the frustum are hidden, intersecting ones are drawn red and all other classes
    // cyan.
    const int32_t cls = context._frustumClass & 0xC0;
    if (cls == VF_INSIDE) return;
    r = cls == VF_ISECT ? 1 : 0;
    g = b = cls == VF_ISECT ? 0 : 1;
  } else if (isDebugKeyOn('D')) {
    return;
  } else if (_flags & NF_BOX_FIXED) {
    r = g = b = 0.5f;
  }
  context.beginDebugDraw();
  context.loadTransform();
  glColor3f(r, g, b);
  drawBox(box, false);
  if (c & 2) {
    glColor3f(1, 1, 1);
    drawText(box.min, _name.c_str());
  }
  context.endDebugDraw();
}
