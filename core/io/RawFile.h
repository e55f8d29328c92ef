#pragma once
// Raw reads of files opened with eFS::openRaw. Handles are system file
// handles; -1 means no file.
//
// readFile; ireadFile and isyncFile (a pread run at once and checked at the
// sync); seekFile, rawFileSize, rawCloseFile.
#include <cstdint>

// Reads n bytes at the file position; returns n (anything less is fatal).
int32_t readFile(int handle, void* buffer, int32_t n);

// Starts a read of n bytes at the read offset of the file opened in
// overlapped mode and advances that offset by n; isyncFile waits for it.
void ireadFile(int handle, void* buffer, int32_t n);
void isyncFile(int handle);

// Sets where the next read starts.
void seekFile(int handle, uint32_t offset);

// Whether the last eFS::openRaw found its file in the save folder.
bool openedFromSaveDir();
// eFS::openRaw of the media folder only: the save folder's copy passed over.
int openMediaRaw(const char* name, bool overlapped);

uint32_t rawFileSize(int handle);
void rawCloseFile(int handle);
