#pragma once
// File access on this system: descriptors, positional reads, whole-file
// replacement, folder listings. Engine names reach these calls through
// names.h; folders given here are real paths.
//
// readAt is pread. replaceFile writes a temp file ".<name>.tmp-XXXXXX", fsyncs
// and renames; a temp file of that name that an interrupted replacement left is
// removed by the next replacement of the same file, and no other name is
// touched: the settings folder is shared. keepAside renames a file to the first
// free "<path><suffix>[-N]". Also removal and status.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The real path of the data name `name` below the folder `dir` (16-bit
// text, ending with a separator); "" when the name is refused.
std::string dataPath(const char16_t* dir, const char16_t* name);

// Opens the data name `name` below the folder `dir` (16-bit text, ending
// with a separator) for reading. Returns a descriptor, or -1 with the cause
// in *error: ENOENT when the file is missing or the name is refused (see
// mapDataName), EISDIR for a folder, else the system's reason.
int openDataFile(const char16_t* dir, const char16_t* name, int* error);

// Opens a real path for reading; -1 with errno on failure.
int openForReading(const std::string& path);

// Reads n bytes at `offset` without moving the file position, retrying until
// n bytes or the end of the file. Returns the count, or -1 with errno.
int64_t readAt(int fd, void* buffer, size_t n, uint64_t offset);

// Reads n bytes at the file position, as readAt. Returns the count or -1.
int64_t readNext(int fd, void* buffer, size_t n);

bool seekTo(int fd, uint64_t offset);
// Size in bytes, or -1.
int64_t sizeOf(int fd);
void closeFd(int fd);

enum class WriteOutcome { written, cannotCreate, cannotWrite };

// Replaces the file at `path` with n bytes, never leaving it half written:
// the data goes to a temporary file in the same folder, is flushed to disk,
// then renamed over the old file. On failure the old file is untouched, the
// temporary file is removed and *error holds errno. An empty write counts as
// failed (a file is never replaced by nothing). The temporary file is
// ".<name>.tmp-" and six letters or digits; one that a replacement stopped
// half way left behind is removed by the next replacement of the same file.
WriteOutcome replaceFile(const std::string& path, const void* data, size_t n, int* error);

// Removes from `folder` the temporary files that stopped replacements left
// of the files the caller writes there: plain files named "." + name +
// ".tmp-" + six of mkstemp's letters (A-Z, a-z, 0-9) where isOwnName(name)
// holds. Any other name stays, however alike: other programs' files may
// share the folder. For files whose names change with every write (save
// entries), which the next replacement never meets. Returns the names
// removed, sorted.
std::vector<std::string> removeLeftTemporaries(const std::string& folder, bool (*isOwnName)(std::string_view name));

// Creates or truncates a file for writing (tools only; the engine's own
// files go through replaceFile). -1 with errno on failure.
int createForWriting(const std::string& path);
// Writes all n bytes at the file position; false on failure.
bool writeAll(int fd, const void* data, size_t n);

struct FolderEntry {
  std::string name;
  uint64_t size = 0;
  bool isFolder = false;
  int64_t modified = 0;  // nanoseconds since the epoch of the last change
};

// The entries of `folder` whose names begin with `prefix` (ASCII case
// ignored), sorted by name without regard to case; "." and ".." left out.
// False when the folder cannot be read.
bool listFolder(const std::string& folder, const char* prefix, std::vector<FolderEntry>& out);

// Removes a file; 0, or -1 with errno.
int removeFile(const std::string& path);

// Renames the file to the first of path + suffix, path + suffix + "-2", ...
// up to "-999" that names nothing, so no earlier file is replaced. Returns the
// new path, or "" with errno when there is none or the rename fails.
std::string keepAside(const std::string& path, const char* suffix);

struct FileStatus {
  int64_t size = -1;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;  // local time of the last change
  bool isFolder = false;
};
// False when nothing exists at the path.
bool statusOf(const std::string& path, FileStatus& out);
