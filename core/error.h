#pragma once
// The fatal-error routine and the engine's log streams.
//
// errorf carries its source position; std::cout and std::clog are silenced. A
// fatal stop is no leak: in sanitizer builds it turns the leak checker off
// (__lsan_is_turned_off) just before the exit. eFatalTrap: while one is alive
// on a thread, E_FATAL throws eTrappedFatal (the message, nothing printed)
// instead of ending the process; only for files the program can do without when
// damaged (the offline service's achievements file). writeFile's "cannot create
// file" and "cannot save file" name the real path written.
#include <cstdio>
#include <string>

// Source position of the next fatal error; set just before each errorf call.
extern const char* errorFile;
extern int errorLine;

// The optional log file; nothing in the system opens one.
extern std::FILE* logFile;

// Called by errorf before it reports (null: nothing to do): the file layer
// sets aside the save folder's copy of a pack whose load a fatal error ends.
extern void (*beforeFatalStop)();

// Reports a fatal error with the stored source position, shows it and ends the
// process with exit code 1. Messages longer than the buffer are truncated.
// The GNU attribute (not [[noreturn]]) makes noreturn part of the function's
// type, so that clang accepts errorf where an ErrorfFn is expected.
void errorf(const char* format, ...) __attribute__((noreturn, format(printf, 1, 2)));

typedef void (*ErrorfFn)(const char* format, ...)
    __attribute__((noreturn, format(printf, 1, 2)));
// Stores the position and hands back errorf: errorAt(__FILE__, __LINE__)("...").
ErrorfFn errorAt(const char* file, int line);

#define E_FATAL(...) errorAt(__FILE__, __LINE__)(__VA_ARGS__)

// A fatal error raised through E_FATAL while an eFatalTrap is alive on the
// same thread: its message, thrown instead of shown, and nothing printed.
struct eTrappedFatal {
  std::string message;
};
// For a file the program can do without when it is damaged (its own
// records): the reader's fatal errors become eTrappedFatal for the caller to
// catch. The readers release what they built when one passes through them.
class eFatalTrap {
 public:
  eFatalTrap();
  ~eFatalTrap();
  eFatalTrap(const eFatalTrap&) = delete;
  eFatalTrap& operator=(const eFatalTrap&) = delete;
};

// The part of a path after its last '\' or '/'.
const char* baseName(const char* path);

void closeLogFile();
void reopenLogFile();

// Debug traces and hooks; they do nothing in this build.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debugHook(const void* p);
void sourcePositionHook(const char* file, int line);
