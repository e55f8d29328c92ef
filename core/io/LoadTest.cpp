/*
 * Two recorders in file-scope state. The load-test recorder, once started, keeps each distinct
 * name once, case-insensitively, and every recording as an index. eFS_endLoadTest then logs all
 * opens in order, copies each distinct file once and resets to stopped. The order recorder appends
 * names, one per line, to a main or a language list until endOrderRecording hands them out and
 * stops.
 */
#include "core/io/LoadTest.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/io/Paths.h"
#include "core/io/ToolFS.h"
#include "core/io/WritePath.h"
#include "platform/files.h"
#include "platform/names.h"

namespace {

// The tree the recorded files are copied to, below the media path.
const char kCopyTree[] = "loadtest/";

struct Recorder {
  bool started = false;
  std::vector<std::string> names;  // distinct names, in order of first recording
  std::vector<int32_t> table;      // every recording, as an index into names
  int32_t textBytes = 0;           // names with their terminators
};

Recorder g_recorder;

struct OrderRecorder {
  bool started = false;
  bool inLanguageSection = false;
  std::string names;
  std::string languageNames;
};

OrderRecorder g_order;

}  // namespace

void eFS_beginLoadTest() {
  std::fprintf(stderr, "eFS_beginLoadTest()\n");
  g_recorder.started = true;
}

// A repeat matches the first spelling case-insensitively: "a.txt", "B.txt", "A.TXT" give names
// {a.txt, B.txt}, table {0, 1, 0} and textBytes 12.
void loadTestRecord(const char* name) {
  Recorder& r = g_recorder;
  if (!r.started) return;
  for (size_t i = 0; i < r.names.size(); ++i) {
    if (equalsNoCase(r.names[i].c_str(), name)) {
      r.table.push_back(int32_t(i));
      return;
    }
  }
  r.names.push_back(name);
  r.table.push_back(int32_t(r.names.size() - 1));
  r.textBytes += int32_t(r.names.back().size() + 1);
}

void eFS_endLoadTest(bool copyFiles) {
  Recorder& r = g_recorder;
  std::fprintf(stderr, "eFS_endLoadTest(): %i files, %i bytes for name table\n", int(r.table.size()),
               r.textBytes);
  const eString logPath = getMediaPath() + "\\files_win32.Log";
  const std::string real = realWritePath(logPath.c_str(), true);
  // A path that cannot be resolved counts as a failed create.
  const int log = real.empty() ? -1 : createForWriting(real);
  if (log < 0) E_FATAL("Can't create file <%s>.", logPath.c_str());
  for (size_t i = 0; i < r.table.size(); ++i) {
    const std::string line = r.names[size_t(r.table[i])] + "\n";
    if (!writeAll(log, line.data(), line.size()))
      E_FATAL("Can't write output file <%s> / line %i.", logPath.c_str(), int(i));
  }
  closeFd(log);

  if (copyFiles) {
    std::vector<bool> copied(r.names.size(), false);
    for (int32_t index : r.table) {
      const char* name = r.names[size_t(index)].c_str();
      while (*name == ' ' || *name == '\t' || *name == '\n' || *name == '\r') ++name;
      if (*name == '?' || copied[size_t(index)]) continue;
      copied[size_t(index)] = true;
      const std::string destination = std::string(kCopyTree) + name;
      std::printf(".       src: %s\n        dst: %s\n", name, destination.c_str());
      eToolFS::makePath(destination.c_str());
      eToolFS::copyFile(destination.c_str(), name);
    }
  }
  // Resets names, counts and the started flag, so recording stops until eFS_beginLoadTest.
  r = Recorder();
}

// Any earlier recording is discarded.
void beginOrderRecording() {
  g_order = OrderRecorder();
  g_order.started = true;
}

void recordOrder(const char* name) {
  if (g_order.started) (g_order.inLanguageSection ? g_order.languageNames : g_order.names).append(name).push_back('\n');
}

void beginOrderLanguageSection() { g_order.inLanguageSection = true; }

std::string endOrderRecording(std::string* languageSection) {
  // The exchange leaves a fresh, stopped recorder behind.
  OrderRecorder ended = std::exchange(g_order, OrderRecorder());
  if (languageSection) *languageSection = std::move(ended.languageNames);
  return std::move(ended.names);
}
