#pragma once
// Result codes of the input and sound calls, in the form and with the values
// the game's Windows interfaces return, their names and the fatal message of
// a failed call.
#include <cstdint>

using HRESULT = int32_t;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;  // success that changed nothing
constexpr HRESULT DIERR_OBJECTNOTFOUND = HRESULT(0x80070002u);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = HRESULT(0x80070005u);
constexpr HRESULT DIERR_HANDLE = HRESULT(0x80070006u);
constexpr HRESULT DIERR_NOTACQUIRED = HRESULT(0x8007000Cu);
constexpr HRESULT DIERR_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT DIERR_NOTINITIALIZED = HRESULT(0x80070015u);
constexpr HRESULT DIERR_INPUTLOST = HRESULT(0x8007001Eu);
constexpr HRESULT DIERR_INVALIDPARAM = HRESULT(0x80070057u);
constexpr HRESULT DIERR_UNSUPPORTED = HRESULT(0x80004001u);
constexpr HRESULT DIERR_GENERIC = HRESULT(0x80004005u);
constexpr HRESULT DIERR_DEVICENOTREG = HRESULT(0x80040154u);
constexpr HRESULT DIERR_NOTEXCLUSIVEACQUIRED = HRESULT(0x80040205u);
constexpr HRESULT DIERR_UNPLUGGED = HRESULT(0x80040209u);

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_ALLOCATED = HRESULT(0x8878000Au);
constexpr HRESULT DSERR_INVALIDCALL = HRESULT(0x88780032u);
constexpr HRESULT DSERR_BADFORMAT = HRESULT(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = HRESULT(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST = HRESULT(0x88780096u);
// The generic codes the two interfaces share, with the input code's name.
constexpr HRESULT DSERR_INVALIDPARAM = DIERR_INVALIDPARAM;
constexpr HRESULT DSERR_OUTOFMEMORY = DIERR_OUTOFMEMORY;

inline bool failed(HRESULT result) { return result < 0; }

// The code's name ("DIERR_INPUTLOST"); "Unknown" for a code not listed above.
const char* dxErrorName(HRESULT result);

// The fatal message of a failed call: the source file, the line of the call,
// the result in hexadecimal, the call's label and the result's name,
// "%s(%i): 0x%X: %s  Error: %s". Cut at the buffer's end.
void formatDxFailure(char* text, int size, const char* file, int line, HRESULT result, const char* label);
