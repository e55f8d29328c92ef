#pragma once
// Vertex modifiers (eModifier) and the triangle visitor of geometry sets
// (eTriAction). A modifier's operations: apply before each draw, deindex,
// beforeCompile/afterCompile, afterDraw, and checkLoaded, which a mesh calls
// once it has read its set, so a modifier refuses data it could not apply,
// naming the mesh.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/math/Point.h"

class eGeoSet;
class eNode;
template <class T>
class eGeoArray;

// Rewrites a geometry set's vertices before every draw (skinning, morphing,
// water, ribbons). A set with a modifier is drawn from its arrays, never from
// display lists.
class eModifier : public eRefCounter {
  E_DECLARE_CLASS(eModifier);

 public:
  eModifier() = default;
  eModifier(const eModifier& source, eCloner& cloner) : eRefCounter(source, cloner) {}

  // Rewrites the set's current vertex arrays; called right before every draw.
  virtual void apply(eGeoSet* set) = 0;
  // The set has replaced its indexed data by plain vertex copies (new vertex
  // k is old vertex indices[k]) and is about to drop this index array.
  virtual void deindex(eGeoArray<uint16_t>* indices) { (void)indices; }
  virtual void beforeCompile(eGeoSet* set) { (void)set; }
  virtual void afterCompile(eGeoSet* set) { (void)set; }
  // Called by a triangle mesh after it drew all passes of the set.
  virtual void afterDraw(eGeoSet* set) { (void)set; }
  // Called once the mesh has read the set from an archive: refuses (fatal,
  // naming the mesh) data this modifier could not apply to the set.
  virtual void checkLoaded(const eGeoSet* set, const eNode* mesh) const {
    (void)set;
    (void)mesh;
  }
};

// The visitor of eGeoSet::forEachTriangle.
class eTriAction {
 public:
  virtual ~eTriAction() = default;
  virtual void triangle(eGeoSet* set, const ePoint4& a, const ePoint4& b, const ePoint4& c);
  // Looks the three positions up and calls triangle.
  virtual void indexedTriangle(eGeoSet* set, int32_t i0, int32_t i1, int32_t i2);
};
