/*
 * Reads and writes the standalone observer file through eObserver::serialize, with a version range
 * and a flag of its own, and refuses loaded values that no view can be made of. readObserver takes
 * the header, then the record, then a trailing orbit byte for older versions. It then checks every
 * value and that nothing follows before closing. The observer already holds the record's values
 * when a check fails.
 */
#include "render/ObserverFile.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/io/Archive.h"
#include "render/Observer.h"

namespace {

// A value as messages show it: shortest form, free of the locale.
std::string text(float value) {
  char out[32];
  // to_chars writes the shortest form that reads back as the same float, well under 32 characters;
  // NaN and infinities print as nan and inf.
  return std::string(out, std::to_chars(out, out + sizeof out, value).ptr);
}

bool isFinite(const ePoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A rotation needs a direction to normalise; a scale of 0 flattens the view.
void checkTransform(eArchive& ar, const char* which, const eSRP& t) {
  const eQuat& q = t.rotation;
  const bool finite = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
  // (0, 0, 0, 1) passes; an all-zero quaternion or any NaN component fails. A negative scale
  // passes; only 0 and non-finite scales fail.
  if (!finite || (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0))
    E_ARCHIVE_FATAL("%s: observer %s rotation (%s, %s, %s, %s) is no rotation.", ar.displayName(), which,
                    text(q.x).c_str(), text(q.y).c_str(), text(q.z).c_str(), text(q.w).c_str());
  if (!std::isfinite(t.scale) || t.scale == 0)
    E_ARCHIVE_FATAL("%s: observer %s scale %s is not a finite number other than 0.", ar.displayName(), which,
                    text(t.scale).c_str());
  if (!isFinite(t.position)) E_ARCHIVE_FATAL("%s: observer %s position is not finite.", ar.displayName(), which);
}

}  // namespace

// Values no view can be made of: a field of view of NaN gave NaN planes and a
// blank picture. Near and far are not taken from the record.
void checkObserverRecord(eArchive& ar, const eObserver& o) {
  // Written as a negated range so that NaN, for which both comparisons are false, also fails; 180
  // fails and 179.9 passes.
  if (!(o._fov > 0 && o._fov < 180))
    E_ARCHIVE_FATAL("%s: observer field of view %s is not between 0 and 180 degrees.", ar.displayName(),
                    text(o._fov).c_str());
  checkTransform(ar, "local", o.getLocal());
  checkTransform(ar, "world", o.getWorld());
  const struct {
    const char* name;
    bool finite;
  } fields[] = {
      {"right bound", std::isfinite(o._rightBound)}, {"left bound", std::isfinite(o._leftBound)},
      {"bottom bound", std::isfinite(o._bottomBound)}, {"top bound", std::isfinite(o._topBound)},
      {"forward axis", isFinite(o._forward)}, {"up axis", isFinite(o._up)}, {"right axis", isFinite(o._right)},
      {"pitch", std::isfinite(o._pitch)}, {"yaw", std::isfinite(o._yaw)},
  };
  // The fields are checked in the table's order.
  for (const auto& f : fields)
    if (!f.finite) E_ARCHIVE_FATAL("%s: observer %s is not finite.", ar.displayName(), f.name);
}

void readObserver(eArchive& ar, eObserver& observer) {
  ar.beginLoad(kObserverFileOldest, kObserverFileVersion, true);
  observer.serialize(ar);
  // Below the current version, one more value follows the record and replaces any orbit flag that
  // serialize read.
  if (ar.version() < kObserverFileVersion) ar.serialize(observer._orbit);
  checkObserverRecord(ar, observer);
  // Any bytes left after the record are refused, and the message gives their count.
  if (!ar.isAtEnd())
    E_ARCHIVE_FATAL("%s: %lli bytes after the observer record.", ar.displayName(),
                    static_cast<long long>(ar.remaining()));
  ar.closeRead();
}

void loadObserverFile(const char* path, eObserver& observer) {
  eArchive ar;
  ar.openRead(path);
  readObserver(ar, observer);
}

void writeObserver(eArchive& ar, eObserver& observer) {
  ar.beginSave(kObserverFileVersion, true);
  observer.serialize(ar);
  ar.SaveClose();
}

bool saveObserverFile(const char* path, eObserver& observer) {
  eArchive ar;
  writeObserver(ar, observer);
  // Returns what writeToFile reports; writeObserver has already finished the archive in memory.
  return ar.writeToFile(path);
}
