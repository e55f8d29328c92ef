/*
 * Writes and reads a zone hint's h, r, kind and point, and copies a hint for the cloner.
 */
#include "game/camera/CameraZonePacket.h"

#include "core/io/Archive.h"

E_DEFINE_CLASS(eCameraZonePacket, "eCameraZonePacket", 0xCA3E7A05, &eRefCounter::typeInfo, zeroFilled, noHandler)

namespace {

// The first archive version whose packets carry their kind and point.
constexpr int32_t kKindVersion = 128;

}  // namespace

void eCameraZonePacket::serialize(eArchive& ar) {
  ar.serialize(h);
  ar.serialize(r);
  // Records older than version 128 end after h and r. On load, the kind is set to K_NONE so the
  // packet reads as carrying no point.
  if (ar.version() < kKindVersion) {
    if (ar.isLoading()) kind = K_NONE;
    return;
  }
  ar.serialize(kind);
  // Only hints of a kind other than K_NONE store a point.
  if (kind == K_NONE) return;
  ar.serialize(point.x);
  ar.serialize(point.y);
  ar.serialize(point.z);
}

eObject* eCameraZonePacket::clone(eCloner& cloner) { return new eCameraZonePacket(*this, cloner); }
