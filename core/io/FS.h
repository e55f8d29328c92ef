#pragma once
// The file layer: the search path (openRaw walks it and throws
// eFileNotFoundException), the pack group stream (beginGroup, endGroup,
// alignGroup, isGroupOpen and the two callback interfaces) and the group-aware
// file calls the rest of the engine opens files with (openGroupFile, read,
// getFileSize, closeFile, grabGroupData and loadFile).
//
// eFS::StreamProgressCallback — pack loading progress. Filled by: the loading
// screen.
//
// eFS::FileOpenCallback — accepted, never kept or called. Filled by: nobody.
#include <cstdint>

namespace eFS {

// Told of the pack stream's progress: bytes delivered so far and the total.
class StreamProgressCallback {
 public:
  virtual void streamProgress(int32_t delivered, int32_t total) = 0;

 protected:
  ~StreamProgressCallback() = default;
};

// Meant to be told of file opens; this file layer keeps no such callback.
class FileOpenCallback {
 public:
  virtual void fileOpened() = 0;

 protected:
  ~FileOpenCallback() = default;
};

// Opens a file from the save folder, else the media folder; returns its
// handle. Throws eFileNotFoundException with the name when both fail.
int openRaw(const char* name, bool overlapped);

// Opens "<name>.PAK" as the group stream, delivering its common part and
// the section of the language code (compared over at most 4 characters).
// While the save folder's copy is open, a fatal stop first renames it
// "<name>.PAK.damaged" with one line on standard error: the next start reads
// the game's own pack.
void beginGroup(const char* name, const char* language);
// Before a level's group: a copy of "<name>.PAK" in the save folder that the
// stream would refuse (its header, or an item header of its common part or
// of the language's section), whose header or one of those items does not
// hold its check sum (a changed byte anywhere the load reads), or that has no
// section for the language, is renamed "<name>.PAK.damaged" with one message
// on standard error, so that the media folder's pack is read; one that cannot
// be renamed (a read-only save folder) stays, and the next beginGroup reads the
// media folder's pack, also with one message. A media folder
// pack with sections but none for the language is fatal, naming the pack, the
// language and its sections.
void checkGroup(const char* name, const char* language);
// Closes the stream; no item may be open.
void endGroup();
// Skips to the stream's next 64 KB boundary.
void alignGroup();
bool isGroupOpen();
// Null clears it.
void setStreamProgressCallback(StreamProgressCallback* callback);
// Accepted and not kept: no file-open notification is ever given.
void setFileOpenCallback(FileOpenCallback* callback);
// Turns the check of the pack's stored name off for the rest of the run.
void disableStreamNameCheck();

// With a stream open, files must be asked for in the order the pack stores
// them; without one these calls read files from the search path.
int openGroupFile(const char* name);
// Returns the bytes copied: n, or fewer at the end of a pack item.
int32_t read(int handle, void* address, int32_t n);
int32_t getFileSize(int handle);
void closeFile(int handle);

// Lends the next bytes of the current pack item instead of copying them:
// *length is lowered to what the stream's current buffer holds, *data
// points into that buffer, and the bytes count as read. The pointer is
// valid until the next call that reads from the stream.
void grabGroupData(int handle, const uint8_t** data, int32_t* length);

// The whole file in a new buffer from memAlloc (release with memFree), with
// one zero byte after the data when asked; its size goes to *size.
uint8_t* loadFile(const char* name, int32_t* size, bool addTerminator);

}  // namespace eFS
