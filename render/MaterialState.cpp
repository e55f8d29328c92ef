/*
 * Material states compare, print and archive the colours a surface is lit with, and tell the
 * global draw context to forget them when destroyed. equals treats two states as interchangeable
 * when their emission and lit switch match exactly and their specular parts match or are both
 * black.
 */
#include "render/MaterialState.h"

#include <cmath>

#include "core/io/Archive.h"
#include "core/math/MathText.h"
#include "render/DrawContext.h"

E_DEFINE_CLASS(eMaterialState, "eMaterialState", 0x00001005, &eRefCounter::typeInfo, zeroFilled,
               noHandler)

namespace {
bool sameColour(const ePoint4& a, const ePoint4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
// Only red, green and blue are tested, each within 0.0001 of zero; alpha is ignored, so (0, 0, 0,
// 1) and (0, 0, 0, 0) are both black.
bool isBlack(const ePoint4& c) {
  return std::fabs(c.x) < 0.0001f && std::fabs(c.y) < 0.0001f && std::fabs(c.z) < 0.0001f;
}
}  // namespace

eMaterialState::~eMaterialState() {
  if (theDrawContext) theDrawContext->forget(this);
}

bool eMaterialState::equals(const eMaterialState* other) const {
  if (!other) return false;
  if (!sameColour(_emissive, other->_emissive) || _lit != other->_lit) return false;
  if (isBlack(_specular) && isBlack(other->_specular)) return true;
  // Once either specular is not black, the colours must match exactly, alpha included, and so must
  // the shininess.
  return sameColour(_specular, other->_specular) && _shininess == other->_shininess;
}

void eMaterialState::dump(std::ostream& os, int32_t) const {
  os << "material ambient:  " << _ambient << std::endl;
  os << "material diffuse:  " << _diffuse << std::endl;
  os << "material specular: " << _specular << std::endl;
  os << "material emissive: " << _emissive << std::endl;
  os << "material shinines: " << _shininess << std::endl;
}

eString eMaterialState::describe() const {
  return eString::format(
      "MS: 0x%08X: %sE:[%4.2f,%4.2f,%4.2f,%4.2f] A:[%4.2f,%4.2f,%4.2f,%4.2f] "
      "D:[%4.2f,%4.2f,%4.2f,%4.2f] S:[%4.2f,%4.2f,%4.2f,%4.2f]/%6.2f.",
      unsigned(reinterpret_cast<uintptr_t>(this)), _lit ? "[A3D]" : "[---]", _emissive.x, _emissive.y,
      _emissive.z, _emissive.w, _ambient.x, _ambient.y, _ambient.z, _ambient.w, _diffuse.x, _diffuse.y,
      _diffuse.z, _diffuse.w, _specular.x, _specular.y, _specular.z, _specular.w, _shininess);
}

void eMaterialState::serialize(eArchive& ar) {
  const bool loading = ar.isLoading();
  // A save takes the largest version, so every field is written; only loads fall back to defaults.
  const int32_t version = loading ? ar.version() : 0x7FFFFFFF;
  ar.serialize(_diffuse);
  ar.serialize(_ambient);
  // Records before 116 still hold diffuse and ambient, which are read to keep the stream in step
  // and then replaced by mid grey.
  if (version < 116) _diffuse = _ambient = ePoint4(0.5f, 0.5f, 0.5f, 1);
  if (version >= 113) {
    ar.serialize(_emissive);
    ar.serialize(_specular);
  } else {
    _emissive = _specular = ePoint4(0, 0, 0, 0);
  }
  if (version >= 114)
    ar.serialize(_shininess);
  else
    _shininess = 0;
  if (version >= 118)
    ar.serialize(_lit);
  else
    _lit = true;
}
