/*
 * Serialises the four controller references (U scale, V scale, U offset, V offset), and inspects
 * or negates the U offset when it is a keyframe float track.
 */
#include "render/TexTransform.h"

#include "anim/LeafCtrl.h"
#include "core/io/Archive.h"

E_DEFINE_CLASS(eTexTransform, "eTexTransform", 0x00001004, &eRefCounter::typeInfo, zeroFilled, noHandler)

void eTexTransform::serialize(eArchive& ar) {
  // This order is the record layout, so changing it would misread existing archives.
  ar.serializeRef(UScale);
  ar.serializeRef(VScale);
  ar.serializeRef(UOfs);
  ar.serializeRef(VOfs);
}

bool eTexTransform::hasMovingUOffset() const {
  const eFloatTrack* track = eKindCast<eFloatTrack>(UOfs.get());
  // No controller, or one that is not a float track, counts as not moving, and mirrorUOffset
  // leaves it alone.
  if (!track) return false;
  for (const eFloatKey& key : track->_keys)
    if (key.value != 0) return true;
  return false;
}

void eTexTransform::mirrorUOffset() {
  eFloatTrack* track = eKindCast<eFloatTrack>(UOfs.get());
  if (!track) return;
  for (eFloatKey& key : track->_keys) {
    key.value = -key.value;
    key.inTangent = -key.inTangent;
    key.outTangent = -key.outTangent;
  }
}
