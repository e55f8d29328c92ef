/*
 * Implements the two collision shape nodes. Each marks itself NF_PASS1 when built, updates only
 * through eNode::update, answers every visitor with 0, and draws as a GLU wire quadric after
 * beginWireDraw loads the node transform. The hull's edit calls store radii and heights and raise
 * the largest radius. endEdit then rebuilds the box and the cumulative section bases that
 * getSectionBase reads.
 */
#include "collision/HullShapes.h"

#include <GL/glu.h>

#include <cmath>

#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "scene/NodeVisitor.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eSCylinder, "eSCylinder", 0x00CCCCC0, &eGeometry::typeInfo, plain, eNode::dispatcher)
E_DEFINE_CLASS(eHShape, "eHShape", 0x00CCCCC1, &eGeometry::typeInfo, plain, eNode::dispatcher)

namespace {

// The node's transform loaded, no material bound, a wire quadric made.
GLUquadric* beginWireDraw(eDrawContext& context) {
  context.loadTransform();
  context.setMaterial(nullptr, 0);
  GLUquadric* quadric = gluNewQuadric();
  gluQuadricDrawStyle(quadric, GLU_LINE);
  return quadric;
}

}  // namespace

// ---- cylinder

eSCylinder::eSCylinder() { _flags |= NF_PASS1; }

void eSCylinder::update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) {
  eNode::update(ctx, dt, time, parentWorld, parentChanged);
}

int32_t eSCylinder::accept(eNodeVisitor*) { return 0; }

const eBox3& eSCylinder::computeBox() {
  // The base disc sits at z = 0 and the top at _height; e.g. radius 5 and height 20 give the box
  // (-5,-5,0) to (5,5,20).
  _box = {{-_radius, -_radius, 0}, {_radius, _radius, _height}};
  return _box;
}

// Drawn in the current colour whenever the node is drawn.
void eSCylinder::innerDraw(eDrawContext& context) {
  GLUquadric* quadric = beginWireDraw(context);
  gluCylinder(quadric, _radius, _radius, _height, 18, 2);
  gluDeleteQuadric(quadric);
}

// ---- hull

eHShape::eHShape() { _flags |= NF_PASS1; }

void eHShape::beginEdit() {
  _editing = true;
  _sectionCount = kSections;
}

void eHShape::setBottom(float height, float radius) {
  _bottomHeight = height;
  _bottomRadius = radius;
  // _maxRadius starts at -1 and only grows, so the first radius set always replaces it and a
  // smaller rebuild never lowers it.
  if (radius > _maxRadius) _maxRadius = radius;
}

void eHShape::setSection(int32_t i, float radius, float height) {
  _radii[i] = radius;
  _heights[i] = height;
  if (radius > _maxRadius) _maxRadius = radius;
}

void eHShape::endEdit() {
  _editing = false;
  _flags |= NF_BOX_DIRTY;
  // The box depends on _maxRadius and on the total height, so it is rebuilt only after all
  // sections are set.
  computeBox();
  // Bases are running sums; e.g. bottom 2 with heights 10, 20, 5 gives bases 2, 12, 32.
  _bases[0] = _bottomHeight;
  _bases[1] = _bottomHeight + _heights[0];
  _bases[2] = _bottomHeight + _heights[0] + _heights[1];
}

void eHShape::update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) {
  eNode::update(ctx, dt, time, parentWorld, parentChanged);
}

int32_t eHShape::accept(eNodeVisitor*) { return 0; }

// The bound is a sphere at the node origin whose radius is the magnitude of the total height.
void eHShape::computeBound() { _sphere = {{0, 0, 0}, std::fabs(getTotalHeight())}; }

const eBox3& eHShape::computeBox() {
  const float r = _maxRadius + 2;
  _box = {{-r, -r, _bottomHeight - 2}, {r, r, getTotalHeight() + 2}};
  return _box;
}

// The hull's dimensions are world units: the actor's world scale is undone.
void eHShape::innerDraw(eDrawContext& context) {
  if (!isDebugKeyOn('[')) return;
  const eTransform* parent = getParentTransform();
  const float scale = parent ? parent->getWorld().scale : 1.0f;
  GLUquadric* quadric = beginWireDraw(context);
  glPushMatrix();
  // Scaling by the inverse cancels the parent's world scale; a hull with no parent transform uses
  // 1.
  glScalef(1 / scale, 1 / scale, 1 / scale);
  glColor3f(1, 0, 0);
  // An unedited hull has a section count of -1, so nothing is drawn.
  for (int32_t i = 0; i < _sectionCount; ++i) {
    // Translations build up in the pushed matrix: first to the bottom, then by each previous
    // section's height, so section i starts at its base.
    glTranslatef(0, 0, i == 0 ? _bottomHeight : _heights[i - 1]);
    gluCylinder(quadric, getSectionLowerRadius(i), getSectionUpperRadius(i), _heights[i], 18, 15);
  }
  gluDeleteQuadric(quadric);
  glPopMatrix();
}
