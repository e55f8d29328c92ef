/*
 * Implements the enemies' ground probe. Every change to the shape's size or position refits the
 * collision box, if there is one, to the shape's box stretched kDepth downwards. Both queries run
 * over that box's colliders and return false while no box has been made.
 */
#include "collision/GroundTest.h"

#include "collision/ALBox.h"
#include "collision/CheckGround.h"
#include "collision/VolumeQueries.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(eGroundTest, "eGroundTest", 0x8888FFFF, &eNode::typeInfo, plain, eNode::dispatcher)

eGroundTest::eGroundTest() : eGroundTest(eString("ground test"), 10, 10) {}

eGroundTest::eGroundTest(const eString& name, float radius, float height)
    : eNode(name, nullptr), _shape(new eCylinderShape(radius, height)) {
  _noCollide = 0;
}

// The clone gets a new shape with the source's radius, height and position, not a shared one.
eGroundTest::eGroundTest(const eGroundTest& source, eCloner& cloner)
    : eNode(source, cloner),
      _shape(new eCylinderShape(source._shape->_radius, source._shape->_height, source._shape->_position)) {}

eObject* eGroundTest::clone(eCloner& cloner) { return new eGroundTest(*this, cloner); }

void eGroundTest::serialize(eArchive& ar) {
  eNode::serialize(ar);
  ar.serializeRef(_shape);
  // Every operation of the probe works on its shape.
  if (ar.isLoading() && !_shape) E_ARCHIVE_FATAL("%s: ground test '%s' has no shape.", ar.displayName(), _name.c_str());
}

eBox3 eGroundTest::columnBox() const {
  eBox3 box;
  _shape->getBox(&box);
  box.min.z -= kDepth;
  return box;
}

void eGroundTest::refitBox() {
  if (!_albox) return;
  const eBox3 box = columnBox();
  _albox->setBox(box.min, box.max);
}

void eGroundTest::setSize(float radius, float height) {
  // The centre stays where it is, so the base moves by half of any height change.
  _shape->_radius = radius;
  _shape->_height = height;
  refitBox();
}

void eGroundTest::setPosition(float x, float y, float z) {
  // The stored position is the centre, so it sits half the height above the base: base z 0 and
  // height 10 give centre z 5.
  _shape->_position = ePoint3(x, y, z + _shape->_height / 2);
  refitBox();
}

void eGroundTest::move(float dx, float dy, float dz) {
  _shape->_position += ePoint3(dx, dy, dz);
  refitBox();
}

void eGroundTest::createALBox() { new eALBox(this, columnBox()); }

bool eGroundTest::traceGround(float& z) {
  if (!_albox) return false;
  eEnemyCheckGround trace;
  // The parent, cast to Actor, is handed to the trace as its self.
  trace._self = eKindCast<Actor>(getParent());
  trace._findAll = 1;
  // From the shape's base straight down kDepth.
  trace._from = _shape->_position - ePoint3(0, 0, _shape->_height / 2);
  trace._to = trace._from - ePoint3(0, 0, kDepth);
  trace.iterateColliders(_albox);
  if (!trace._found) return false;
  z = trace._point.z;
  return true;
}

bool eGroundTest::testCollision() {
  if (!_albox) return false;
  const ePoint3& at = _shape->_position;
  eEnemyIA query(_shape->_radius, _shape->_height, at.x, at.y, at.z);
  query._ignored = getParent();
  query.iterateColliders(_albox);
  return query.hasHit();
}
