/*
 * Turns an input or sound result code into its constant's name and builds a failed call's fatal
 * message from it.
 */
#include "platform/dxerr.h"

#include <cstdio>

const char* dxErrorName(HRESULT result) {
  switch (result) {
// Each listed code becomes a case returning its own spelling; DS_OK and the shared generic codes
// equal listed input codes, so they are left out and read as the input names.
#define E_NAME(code) \
  case code:         \
    return #code;
    E_NAME(DI_OK)
    E_NAME(DI_NOEFFECT)
    E_NAME(DIERR_OBJECTNOTFOUND)
    E_NAME(DIERR_OTHERAPPHASPRIO)
    E_NAME(DIERR_HANDLE)
    E_NAME(DIERR_NOTACQUIRED)
    E_NAME(DIERR_OUTOFMEMORY)
    E_NAME(DIERR_NOTINITIALIZED)
    E_NAME(DIERR_INPUTLOST)
    E_NAME(DIERR_INVALIDPARAM)
    E_NAME(DIERR_UNSUPPORTED)
    E_NAME(DIERR_GENERIC)
    E_NAME(DIERR_DEVICENOTREG)
    E_NAME(DIERR_NOTEXCLUSIVEACQUIRED)
    E_NAME(DIERR_UNPLUGGED)
    E_NAME(DSERR_ALLOCATED)
    E_NAME(DSERR_INVALIDCALL)
    E_NAME(DSERR_BADFORMAT)
    E_NAME(DSERR_NODRIVER)
    E_NAME(DSERR_BUFFERLOST)
#undef E_NAME
  }
  return "Unknown";
}

void formatDxFailure(char* text, int size, const char* file, int line, HRESULT result, const char* label) {
  // Printed unsigned, a negative failure shows as eight hex digits, such as DIERR_GENERIC as
  // 0x80004005.
  std::snprintf(text, size_t(size), "%s(%i): 0x%X: %s  Error: %s", file, line, unsigned(result), label,
                dxErrorName(result));
}
