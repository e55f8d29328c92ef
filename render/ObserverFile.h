#pragma once
// The observer file ("observer.ar", kObserverFileName): the archive header,
// then the observer's own record (flag set, so no node part). writeObserver and
// saveObserverFile write version 20; readObserver and loadObserverFile read
// back versions 6 to 20 (before 20 one more byte follows the record and becomes
// the orbit flag) and refuse, naming the file and the field: a field of view
// outside 0 to 180 degrees (ends excluded), a local or world rotation that is
// no number or all zero, a scale of 0, any other value read that is no finite
// number, bytes after the record. The application's observer keys call these
// with its paths.
#include <cstdint>

class eArchive;
class eObserver;

inline constexpr const char* kObserverFileName = "observer.ar";
inline constexpr int32_t kObserverFileVersion = 20;
inline constexpr int32_t kObserverFileOldest = 6;

// From an archive opened for reading (file or memory image). Near and far
// stay as they were; damaged data is fatal, and so are a field of view
// outside 0 to 180 degrees (ends excluded), a rotation that is no number or
// all zero, a scale of 0, any other value that is no finite number and bytes
// after the record, each naming the file and the field.
void readObserver(eArchive& ar, eObserver& observer);
// The value checks alone, for the observer record of another file (quick saves).
void checkObserverRecord(eArchive& ar, const eObserver& observer);
// A missing file throws eFileNotFoundException and changes nothing.
void loadObserverFile(const char* path, eObserver& observer);

// The finished archive in ar.
void writeObserver(eArchive& ar, eObserver& observer);
bool saveObserverFile(const char* path, eObserver& observer);
