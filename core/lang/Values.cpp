/*
 * Registers small value holders under eRefCounter, all zero-filled with noHandler, and gives each
 * archiving and cloning. serialize stores only the value fields, with no base part. clone builds a
 * new object of the same class from this one and the cloner.
 */
#include "core/lang/Values.h"

#include "core/io/Archive.h"

E_DEFINE_CLASS(eString2, "eString2", 0x1320F152, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eFloat, "eFloat", 0x1020F152, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eFloatPair, "eFloatPair", 0x1020F153, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eFloatTriple, "eFloatTriple", 0x1020F154, &eRefCounter::typeInfo, zeroFilled, noHandler)

void eString2::serialize(eArchive& ar) { ar.serializeString(_value); }

eObject* eString2::clone(eCloner& cloner) { return new eString2(*this, cloner); }

void eFloat::serialize(eArchive& ar) { ar.serialize(_value); }

eObject* eFloat::clone(eCloner& cloner) { return new eFloat(*this, cloner); }

void eFloatPair::serialize(eArchive& ar) {
  // Fields are stored in a fixed order, _first then _second, and loading reads them back in the
  // same order.
  ar.serialize(_first);
  ar.serialize(_second);
}

eObject* eFloatPair::clone(eCloner& cloner) { return new eFloatPair(*this, cloner); }

void eFloatTriple::serialize(eArchive& ar) {
  // Stored as _x, _y, _z, and loading must keep that order.
  ar.serialize(_x);
  ar.serialize(_y);
  ar.serialize(_z);
}

eObject* eFloatTriple::clone(eCloner& cloner) { return new eFloatTriple(*this, cloner); }
