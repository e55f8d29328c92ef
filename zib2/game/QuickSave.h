#pragma once
// The quick save's form on its own (writeQuickSave/readQuickSave; the fuzz
// target and arseeds' "quicksave" seed use it): the observer's and the hero's
// records, read back into the live objects. Both sides enter the observer, the
// hero and their parents into the reference table in that order, so the records
// name the live objects (and the live scene) instead of bringing a second scene
// along. The file lies in a folder the user can write: a damaged one is fatal
// in the archive reader's checks.
#include <cstdint>

class eArchive;
class eNode;
class eObserver;

inline constexpr int32_t kQuickSaveVersion = 137;
inline constexpr int32_t kQuickSaveOldest = 42;

// Begins, writes and closes the archive.
void writeQuickSave(eArchive& ar, eObserver& observer, eNode& hero);
// Reads an archive opened for reading, in place. The two collision boxes go
// first: the records bring their own, which claim the slots of the old ones.
void readQuickSave(eArchive& ar, eObserver& observer, eNode& hero);
