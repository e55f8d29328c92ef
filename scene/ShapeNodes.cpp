/*
 * Three geometry node classes (a cylinder standing on its origin, a sphere and a set of line
 * segments) that carry collision shapes in the node tree. Each constructor sets NF_PASS3, the pass
 * that eScene::drawPasses runs only while debug key 'w' is on. Each class computes its local box
 * and bounding sphere from its own dimensions. Its innerDraw goes through beginShapeDraw, which
 * returns early unless 'w' is on and otherwise draws a wireframe in the node's transform. Cloning
 * and serializing run eGeometry's part first and then the shape's own fields.
 */
#include "scene/ShapeNodes.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include <cmath>
#include <ostream>

#include "core/io/Archive.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "scene/NodeVisitor.h"

// Each shape registers with eGeometry as its base type and eNode's dispatcher.
E_DEFINE_CLASS(eCylNode, "eCylNode", 0x0101F34A, &eGeometry::typeInfo, plain, eNode::dispatcher)
E_DEFINE_CLASS(eSphNode, "eSphNode", 0x0101F34B, &eGeometry::typeInfo, plain, eNode::dispatcher)
E_DEFINE_CLASS(eGeoEdge, "eGeoEdge", 0x034567FE, &eGeometry::typeInfo, plain, eNode::dispatcher)

namespace {
// Debug drawing of a shape: the geometry's debug box, then the shape in
// the node's transform with no material.
bool beginShapeDraw(eGeometry& node, eDrawContext& context) {
  // Without 'w' nothing is drawn, not even the base debug box; the qualified call runs eGeometry's
  // version instead of recursing into the shape's own override.
  if (!isDebugKeyOn('w')) return false;
  node.eGeometry::innerDraw(context);
  context.loadTransform();
  // With no material the shape's colour comes from the glColor3f call that follows.
  context.setMaterial(nullptr, 0);
  return true;
}

// The material is dumped four columns deeper than the node's header line, and a missing one still
// prints a line.
void dumpMaterial(std::ostream& os, eMaterial* material, int32_t indent) {
  if (material)
    material->dump(os, indent + 4);
  else
    os << eString(' ', indent + 4).c_str() << " NULL material \n";
}
}  // namespace

// ---- cylinder

eCylNode::eCylNode() { _flags |= NF_PASS3; }

// clone relies on this constructor: eGeometry copies its part through the cloner, then radius and
// height are copied as plain values.
eCylNode::eCylNode(const eCylNode& source, eCloner& cloner)
    : eGeometry(source, cloner), _radius(source._radius), _height(source._height) {}

eObject* eCylNode::clone(eCloner& cloner) { return new eCylNode(*this, cloner); }

// The archive order is the base fields, then radius, then height; loading and saving run the same
// calls, so changing this order breaks existing archives.
void eCylNode::serialize(eArchive& ar) {
  eGeometry::serialize(ar);
  ar.serialize(_radius);
  ar.serialize(_height);
}

int32_t eCylNode::accept(eNodeVisitor* visitor) { return visitor->visitCylNode(this); }

// The box rises from the origin along +Z: radius 1 and height 4 give (-1, -1, 0) to (1, 1, 4).
const eBox3& eCylNode::computeBox() {
  _box = {{-_radius, -_radius, 0}, {_radius, _radius, _height}};
  return _box;
}

void eCylNode::computeBound() {
  // The centre is at mid-height and the radius reaches the box corners: radius 1 and height 4 give
  // sqrt(4 + 2) ≈ 2.45.
  _sphere = {{0, 0, _height / 2}, std::sqrt(_height * _height / 4 + 2 * _radius * _radius)};
}

void eCylNode::innerDraw(eDrawContext& context) {
  if (!beginShapeDraw(*this, context)) return;
  glPushMatrix();
  // A new quadric is made on each draw and deleted right after use.
  GLUquadric* quadric = gluNewQuadric();
  gluQuadricDrawStyle(quadric, GLU_LINE);
  glColor3f(1, 0, 0);
  // The red wireframe uses 18 slices around the axis and 15 stacks along it.
  gluCylinder(quadric, _radius, _radius, _height, 18, 15);
  gluDeleteQuadric(quadric);
  glPopMatrix();
}

void eCylNode::dump(std::ostream& os, int32_t indent) {
  os << eString(' ', indent).c_str() << "+ CylNode" << describe().c_str() << "\n";
  os << eString(' ', indent + 1).c_str() << "radius : " << _radius << " height : " << _height << "\n";
  dumpMaterial(os, _material, indent);
}

// ---- sphere

eSphNode::eSphNode() { _flags |= NF_PASS3; }

eSphNode::eSphNode(const eSphNode& source, eCloner& cloner) : eGeometry(source, cloner), _radius(source._radius) {}

eObject* eSphNode::clone(eCloner& cloner) { return new eSphNode(*this, cloner); }

void eSphNode::serialize(eArchive& ar) {
  eGeometry::serialize(ar);
  ar.serialize(_radius);
}

int32_t eSphNode::accept(eNodeVisitor* visitor) { return visitor->visitSphNode(this); }

// A cube of side 2r around the origin, which holds the sphere exactly.
const eBox3& eSphNode::computeBox() {
  _box = {{-_radius, -_radius, -_radius}, {_radius, _radius, _radius}};
  return _box;
}

void eSphNode::computeBound() { _sphere = {{0, 0, 0}, _radius}; }

void eSphNode::innerDraw(eDrawContext& context) {
  if (!beginShapeDraw(*this, context)) return;
  glColor3f(0.2f, 0.2f, 0.2f);
  // Dark grey wire with 36 slices and 36 stacks; the matrix is not changed here, so no push or pop
  // is needed.
  glutWireSphere(_radius, 36, 36);
}

void eSphNode::dump(std::ostream& os, int32_t indent) {
  os << eString(' ', indent).c_str() << "+ SphNode" << describe().c_str() << "\n";
  os << eString(' ', indent + 1).c_str() << "radius : " << _radius << "\n";
  dumpMaterial(os, _material, indent);
}

// ---- edges

eGeoEdge::eGeoEdge() { _flags |= NF_PASS3; }

eGeoEdge::eGeoEdge(const eGeoEdge& source, eCloner& cloner) : eGeometry(source, cloner), _points(source._points) {}

eGeoEdge::~eGeoEdge() { _points = nullptr; }

eObject* eGeoEdge::clone(eCloner& cloner) { return new eGeoEdge(*this, cloner); }

void eGeoEdge::serialize(eArchive& ar) {
  eGeometry::serialize(ar);
  // From archive version 106 on, the points go through the archive's reference table, so several
  // edges can share one array.
  if (ar.version() > 105) {
    ar.serializeRef(_points);
    return;
  }
  // Older archives hold the array body inline, outside the reference table.
  if (ar.isLoading()) _points = new eGeoArray<ePoint4>;
  if (_points) _points->serialize(ar);
}

int32_t eGeoEdge::accept(eNodeVisitor* visitor) { return visitor->visitGeoEdge(this); }

// Starts from eGeometry's box and widens it by each point's xyz; the w component plays no part.
const eBox3& eGeoEdge::computeBox() {
  eGeometry::computeBox();
  if (_points)
    for (int32_t i = 0; i < _points->count; ++i) {
      const ePoint3 p = _points->data[i].xyz();
      _box.merge({p, p});
    }
  return _box;
}

void eGeoEdge::computeBound() {
  _sphere.setFromBox(getBox());
}

void eGeoEdge::innerDraw(eDrawContext& context) {
  if (!beginShapeDraw(*this, context)) return;
  glPushMatrix();
  glColor3f(1, 0, 0);
  // The 4-pixel width is reset to 1 after glEnd so that later lines are not drawn wide.
  glLineWidth(4);
  glBegin(GL_LINES);
  // An odd trailing point is ignored: 5 points give 2 segments and point 4 is never drawn.
  const int32_t segments = _points ? _points->count / 2 : 0;
  for (int32_t k = 0; k < segments; ++k)
    for (int32_t end = 0; end < 2; ++end) {
      const ePoint4& p = _points->data[2 * k + end];
      glVertex3f(p.x, p.y, p.z);
    }
  glEnd();
  glLineWidth(1);
  glPopMatrix();
}
