#pragma once
// The file layer of the tools (namespace eToolFS): the same file calls over
// plain file handles, reading from the media path (then the local media path)
// instead of the search path and pack streams (open), and able to create and
// copy files (create, write, makePath, copyFile, status). LoadTest.h's
// eFS_beginLoadTest/eFS_endLoadTest are fed by eToolFS::open only. The
// level-order recorder (beginOrderRecording, recordOrder, endOrderRecording) is
// fed verbatim and in order by the group file calls (eFS::openGroupFile,
// eFS::loadFile) while no pack is open; after beginOrderLanguageSection the
// names go to a second list (the pack's language section), handed out by
// endOrderRecording(&list).
#include <cstdint>

#include "core/io/FS.h"

namespace eToolFS {

// Opens media path + name, else local media path + name; throws
// eFileNotFoundException with the second path when both fail.
int open(const char* name);
// Reads n bytes (fewer is fatal); returns n.
int32_t read(int handle, void* buffer, int32_t n);
void seek(int handle, int32_t offset);
int32_t size(int handle);
void close(int handle);

// Creates media path + path for writing (fatal when it cannot).
int create(const char* path);
// Writes n bytes (fewer is fatal).
void write(int handle, const void* data, int32_t n);

// As eFS::loadFile, through the calls above.
uint8_t* loadFile(const char* name, int32_t* size, bool addTerminator);
// Not available here: fatal.
[[noreturn]] void grabData();

// Creates the folders media path + "/" + each part of the path before a separator.
void makePath(const char* path);
// Copies the opened source to media path + destination, in chunks of 8 MB at most.
void copyFile(const char* destination, const char* source);

// Size of media path + name, -1 when it does not exist.
int32_t fileSize(const char* name);
// Local time of the last change of media path + name; false when it does not exist.
bool fileTime(const char* name, int* year, int* month, int* day, int* hour, int* minute);

// Prints each open, read and close on the console (off at start).
void setVerbose(bool verbose);
// Told of every open (none at start).
void setFileOpenCallback(eFS::FileOpenCallback* callback);

}  // namespace eToolFS
