#pragma once
// Internal to the file layer: the pack group stream behind the group-aware
// eFS calls.
//
// The layout it reads is PackFormat.h, shared with tools/pack.
#include <cstdint>

namespace packstream {

bool isOpen();
// The stream's handle, -1 when no stream is open.
int handle();
// Positions on the item of that name and returns the stream's handle.
int openItem(const char* name);
int32_t itemSize();
// Copies up to n bytes of the open item; returns the count.
int32_t readItem(void* address, int32_t n);
void lendItem(const uint8_t** data, int32_t* length);
void closeItem();
// Whether beginGroup compares the pack's stream name with the name asked for.
bool checksStreamName();
// The next beginGroup reads the media folder's pack, passing over the save
// folder's copy (a damaged one that checkGroup could not set aside).
void passOverSavedCopy();

}  // namespace packstream
