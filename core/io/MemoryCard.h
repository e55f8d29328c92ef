#pragma once
// Save storage (theMC, the one real eSaveStorage): stands in for a console
// memory card and keeps save entries as files with a common name prefix under
// the media path. It answers the menus' storage check (status, free space, the
// listed entries, their names, sizes and ages). A slot's entry holds its save:
// replaceEntries writes the new entry whole before the slot's older ones go, so
// a failed or stopped save leaves the older entry, or both, never none. Names
// with a dot are never entries: a damaged entry kept aside ("<name>.damaged")
// and the temporary files of writes (".<name>.tmp-XXXXXX") stay out of every
// listing; removeLeftovers clears the temporary files stopped writes left.
#include <cstddef>
#include <cstdint>
#include <string_view>

// The four questions the menus' storage check asks of the save storage.
// theMC is the one real answer; the menus' tests put a storage of their own
// in its place to reach the states this system's storage never gets into.
class eSaveStorage {
 public:
  // The storage's status: 2 usable, 3, 4 (none) or 5; 1 means "ask again".
  virtual int32_t getStatus(uint8_t arg) const = 0;
  virtual int32_t getFreeSpace() const = 0;
  // Which names beginning with the prefix are entries; null takes them all.
  using EntryFilter = bool (*)(const char* name);
  virtual void listEntries(const char* prefix, EntryFilter isEntry = nullptr) = 0;
  virtual int32_t getEntryCount() const = 0;
  // Index of the first listed entry whose name begins with the text, or -1.
  virtual int32_t findEntry(const char* text) const = 0;
  // When the listed entry was last changed; larger is later (a save stopped
  // before its older entry went leaves two for one slot).
  virtual int64_t getEntryTime(int32_t index) const = 0;
  // The listed entry's name cut to `capacity` bytes and its size; an index
  // outside the list gives an empty name and 0.
  virtual void getEntryName(int32_t index, char* destination, size_t capacity) const = 0;
  virtual uint32_t getEntrySize(int32_t index) const = 0;
  // A save keeps its slot's entry: the entry of the name is written whole
  // with the bytes, then the other entries whose names begin with the slot's
  // prefix and that isOwn takes (names a save writes) are removed; a file of
  // another program that shares the prefix stays. False, with the older
  // entries kept, when the new one cannot be written.
  virtual bool replaceEntries(const char* prefix, const char* name, const void* data, int32_t size,
                              EntryFilter isOwn) = 0;
  // Reads the entry of the name (case ignored) into the buffer: its size, or
  // 0 when it is missing, empty, larger than the capacity or unreadable.
  virtual int32_t readEntry(const char* name, void* buffer, int32_t capacity) = 0;
  // A damaged entry is kept aside under a name no listing takes, with one
  // message naming it and why; false when it could not be moved.
  virtual bool setEntryAside(const char* name, const char* why) = 0;
  // Removes the temporary files that stopped writes left of entries whose
  // names isEntryName takes, saying so for each; every other file stays.
  virtual void removeLeftovers(bool (*isEntryName)(std::string_view name)) = 0;

 protected:
  ~eSaveStorage() = default;
};

class eMemoryCard final : public eSaveStorage {
 public:
  static constexpr int32_t kMaxEntries = 16;
  static constexpr int32_t kNameSize = 260;  // 259 characters and the terminator

  void init() {}
  void idle() {}

  // Lists the files of the media path whose names begin with the prefix
  // (case ignored), hold no dot and pass the filter, in name order; folders
  // are left out; keeps the first 16, so names the filter refuses never
  // take the place of an entry.
  void listEntries(const char* prefix, EntryFilter isEntry = nullptr) override;
  int32_t getEntryCount() const override { return _count; }
  // Index of the first listed entry whose name begins with the text (case
  // ignored), or -1.
  int32_t findEntry(const char* text) const override;
  // The file's modification time in nanoseconds; 0 outside the list.
  int64_t getEntryTime(int32_t index) const override;
  // Copies the entry's name, cut to fit `capacity` bytes; an index outside
  // the list gives an empty name.
  void getEntryName(int32_t index, char* destination, size_t capacity) const override;
  // The entry's size in bytes; 0 for an index outside the list.
  uint32_t getEntrySize(int32_t index) const override;
  // Removes media path + name; a failure only prints a warning.
  void deleteEntry(const char* name);
  // The new entry goes through writeFileOrWarn (a temporary file renamed
  // over the name); a failure is warned about on standard error.
  bool replaceEntries(const char* prefix, const char* name, const void* data, int32_t size,
                      EntryFilter isOwn) override;

  // Writes media path + name in one piece (fatal on failure).
  void writeEntry(const char* name, const void* data, int32_t size);
  int32_t readEntry(const char* name, void* buffer, int32_t capacity) override;
  // Renames the entry to "<name>.damaged" (or "-2", "-3", ... after it);
  // standard error says "WARNING: <path> is damaged (<why>); it is kept as
  // <new path>." or why it could not be.
  bool setEntryAside(const char* name, const char* why) override;
  // Standard output says "Removed <path>, left by a stopped save." for each.
  void removeLeftovers(bool (*isEntryName)(std::string_view name)) override;

  int32_t getFreeSpace() const override { return 2147483647; }
  bool isCardOK() const { return true; }
  bool isFormatted() const { return true; }
  bool isReady() const { return true; }
  bool hasPendingDefferedOp() const { return false; }
  // 2 when the card is usable, else 4; the argument is not used.
  int32_t getStatus(uint8_t) const override { return isCardOK() ? 2 : 4; }

 private:
  struct Entry {
    char name[kNameSize] = {};
    uint32_t size = 0;
    int64_t modified = 0;
  };
  int32_t _count = 0;
  Entry _entries[kMaxEntries];
};

extern eMemoryCard theMC;

// Waits for pending card operations; there are none.
inline void mcSync() {}
