#pragma once
// The lighting-related colours of a surface. The emissive colour is what
// meshes pass as their current colour (colour material tracks the emission);
// the draw context sends only specular and shininess through glMaterial.
//
// eMaterialState: equals, dump, describe, archive record.
#include <cstdint>
#include <ostream>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/math/Point.h"

class eMaterialState : public eRefCounter {
  E_DECLARE_CLASS(eMaterialState);

 public:
  ePoint4 _ambient{0.5f, 0.5f, 0.5f, 1};
  ePoint4 _diffuse{0.5f, 0.5f, 0.5f, 1};
  ePoint4 _emissive{0, 0, 0, 1};
  ePoint4 _specular{0, 0, 0, 1};
  float _shininess = 0;
  bool _lit = true;

  eMaterialState() = default;
  ~eMaterialState() override;

  void setLighting(bool lit) { _lit = lit; }
  // Interchangeable for drawing: same emission and lighting switch, and the
  // same specular highlight unless both have none.
  bool equals(const eMaterialState* other) const;

  // Older records lack fields; what they lack gets its default.
  void serialize(eArchive& ar) override;
  // Five lines: the four colours and the shininess (the indent is not used).
  virtual void dump(std::ostream& os, int32_t indent) const;
  // One line of debug text.
  virtual eString describe() const;
};
