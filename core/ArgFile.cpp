/*
 * Expands the command line with arguments read from a text file, one argument per non-empty line,
 * with each line's tokens glued together without separators. Copies of the lines go into a fixed
 * static text buffer, and pointers to them into a fixed static table that then replaces argv.
 */
#include "core/ArgFile.h"

#include <cstring>

#include "core/PPTokenizer.h"
#include "core/TextError.h"

namespace {

constexpr int kMaxPtrs = 64;
constexpr int kOptsSize = 1024;

char* g_ptrs[kMaxPtrs];
char g_opts[kOptsSize];

// Called before each store, so the table fills slots 0 to 63 and a 65th argument is refused.
void checkPtrs(int count) {
  if (count >= kMaxPtrs)
    E_TEXT_FATAL("%s(%i): buffer overrun (\"ptrs #2\"). incease MAX_PTRS (%i)", baseName(__FILE__), __LINE__, kMaxPtrs);
}

}  // namespace

void parseConfigFile(int& argc, char**& argv, const char* path) {
  PPTokenizer tokenizer(path ? path : "dorvanex2.ini");
  int count = 0;
  if (argc > 0) g_ptrs[count++] = argv[0];
  int used = 0;
  for (bool atEnd = false; !atEnd;) {
    // One line: its tokens' texts with nothing between them; strings keep their quotes.
    eString line;
    for (;;) {
      eRef<Token> t = tokenizer.next(false);
      if (t->isEof()) atEnd = true;
      if (t->isEof() || t->isEol()) break;
      if (t->isString())
        line += "\"" + t->getText() + "\"";
      else
        line += t->getText();
    }
    if (line.isEmpty()) continue;
    // The +1 keeps each copy's terminating zero; reaching 1024 exactly is refused, so at most 1023
    // bytes are ever used.
    if (used + line.length() + 1 >= kOptsSize)
      E_TEXT_FATAL("%s(%i): buffer overrun (\"opts\"). incease OPTS_SIZE(%i)", baseName(__FILE__), __LINE__, kOptsSize);
    char* copy = g_opts + used;
    std::memcpy(copy, line.c_str(), size_t(line.length()) + 1);
    used += line.length() + 1;
    checkPtrs(count);
    g_ptrs[count++] = copy;
  }
  for (int i = 1; i < argc; ++i) {
    checkPtrs(count);
    g_ptrs[count++] = argv[i];
  }
  argc = count;
  argv = g_ptrs;
}
