#include "core/error.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "platform/debugout.h"
#include "platform/leakcheck.h"

const char* errorFile = "";
int errorLine = 0;
std::FILE* logFile = nullptr;
void (*beforeFatalStop)() = nullptr;

namespace {

// Accepts and discards everything written to it.
class eDebugStreambuf : public std::streambuf {
 public:
  eDebugStreambuf() {
    std::clog.rdbuf(this);
    std::clog.clear();
    std::cout.rdbuf(this);
    std::cout.clear();
  }

 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int sync() override { return 0; }
};

// Constructed after the standard streams (this file includes <iostream>), so
// the engine's warnings and traces are silent from before main to the end.
eDebugStreambuf g_debugStreambuf;

const char* const kLogPath = "zib2.log";

}  // namespace

// A fatal error ends the process on purpose: what is alive then is no leak,
// so the leak checker of a sanitizer build is told to stay quiet at that exit.
#ifdef E_LEAK_CHECKER
namespace {
volatile int g_fatalExit = 0;
}
// Asked by the leak checker when the process ends.
extern "C" int __lsan_is_turned_off() { return g_fatalExit; }
static void quietLeakChecker() { g_fatalExit = 1; }
#else
static void quietLeakChecker() {}
#endif

const char* baseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') base = p + 1;
  return base;
}

void closeLogFile() {
  if (logFile) {
    std::fclose(logFile);
    logFile = nullptr;
  }
}

void reopenLogFile() {
  if (!logFile || logFile == stdout || logFile == stderr) return;
  std::fclose(logFile);
  logFile = std::fopen(kLogPath, "a");
  if (!logFile) {
    std::printf("WARNING: cannot reopen the log file %s\n", kLogPath);
    logFile = stdout;
  }
}

void errorf(const char* format, ...) {
  const int savedErrno = errno;
  if (void (*before)() = beforeFatalStop) {
    beforeFatalStop = nullptr;  // once, also when it fails itself
    before();
  }
  const char* base = baseName(errorFile ? errorFile : "");
  std::printf("\nError[%s(%i)]: ", base, errorLine);
  if (logFile) std::fprintf(logFile, "\nError[%s(%i)]: ", base, errorLine);

  // Bounded: an overlong message is cut at the buffer's end.
  char message[10240];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);

  std::fputs(message, stdout);
  if (logFile) std::fputs(message, logFile);
  std::printf("\n");
  if (logFile) std::fputs("\n", logFile);
  if (savedErrno != 0) {
    std::printf("because: [%i] %s\n", savedErrno, std::strerror(savedErrno));
    if (logFile) std::fprintf(logFile, "because: [%i] %s\n", savedErrno, std::strerror(savedErrno));
  }
  // The debugger copy follows the console text, so the two never interleave
  // where standard output and standard error share a terminal.
  std::fflush(stdout);
  outputDebugString(message);
  outputDebugString("\n");
  closeLogFile();
  showFatalBox(message, "ZIB2 Error");
  quietLeakChecker();
  std::exit(1);
}

namespace {

thread_local int g_fatalTraps = 0;

__attribute__((noreturn, format(printf, 1, 2))) void throwTrapped(const char* format, ...) {
  char message[10240];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  throw eTrappedFatal{message};
}

}  // namespace

eFatalTrap::eFatalTrap() { ++g_fatalTraps; }
eFatalTrap::~eFatalTrap() { --g_fatalTraps; }

ErrorfFn errorAt(const char* file, int line) {
  errorFile = file;
  errorLine = line;
  return g_fatalTraps > 0 ? throwTrapped : errorf;
}

void trace(const char*, ...) {}
void debugHook(const void*) {}
void sourcePositionHook(const char*, int) {}
