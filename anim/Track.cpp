/*
 * Clones and serializes a named interval track in the order name, interval start, interval end and
 * loop type. Archives of versions 46 through 124 then hold an integer list.
 */
#include "anim/Track.h"

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"

E_DEFINE_CLASS(eTrack, "eTrack", 0xAC000000, &eRefCounter::typeInfo, zeroFilled, noHandler)

eTrack::eTrack(const eTrack& source, eCloner& cloner)
    : eRefCounter(source, cloner), _name(source._name), _interval{source._interval[0], source._interval[1]}, LT(source.LT) {}

eObject* eTrack::clone(eCloner& cloner) { return new eTrack(*this, cloner); }

void eTrack::serialize(eArchive& ar) {
  ar.serializeString(_name);
  ar.serialize(_interval[0]);
  ar.serialize(_interval[1]);
  ar.serialize(LT);
  const int32_t v = ar.version();
  // Archives outside this range end right after the loop type, so loading and saving them read and
  // write nothing more.
  if (v >= 46 && v <= 124) {
    // A list no longer used: read and dropped, never written.
    TArray<int32_t> dropped;
    ar.serializeIntArray(dropped);
  }
}
