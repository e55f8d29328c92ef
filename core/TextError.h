#pragma once
// The fatal routine for errors in text data. No system call failed, so a stale
// errno from an earlier call must not add a misleading "because:" line.
#include <cerrno>

#include "core/error.h"

#define E_TEXT_FATAL(...) (errno = 0, E_FATAL(__VA_ARGS__))
