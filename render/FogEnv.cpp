/*
 * A fog's colour, start, end and maximum are copied on clone and archived in that order, with the
 * maximum stored only from version 119.
 */
#include "render/FogEnv.h"

#include "core/io/Archive.h"

E_DEFINE_CLASS(eFogEnv, "eFogEnv", 0x3F800002, &eRefCounter::typeInfo, zeroFilled, noHandler)

eFogEnv::eFogEnv(const eFogEnv& source, eCloner& cloner)
    : eRefCounter(source, cloner),
      _colour(source._colour),
      _start(source._start),
      _end(source._end),
      _maximum(source._maximum) {}

eObject* eFogEnv::clone(eCloner& cloner) { return new eFogEnv(*this, cloner); }

void eFogEnv::serialize(eArchive& ar) {
  ar.serialize(_colour);
  ar.serialize(_start);
  ar.serialize(_end);
  if (ar.version() >= 119) {
    ar.serialize(_maximum);
    // E.g. 1.7 becomes 1 and -0.2 becomes 0.
    _maximum = _maximum > 1 ? 1 : (_maximum >= 0 ? _maximum : 0);  // NaN reads as 0
  } else if (ar.isLoading()) {
    _maximum = 1;
  }
}
