// libFuzzer target: the settings file of the start-up dialog. The input is the
// file in a settings folder of its own; the dialog's four values are read, one
// is changed, the file saved and read again. Whatever the file holds, the
// reads give a value or their default, never a sanitizer report, and never a
// message of the toolkit's log, which the game would show in a box before its
// first frame.
#include <stdlib.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/config.h"
#include "tests/support/test_folder.h"

namespace {

// The toolkit's log as the game's would be: what it shows in a box (errors,
// warnings, messages) is a finding here.
class BoxedLogIsAFinding : public wxLog {
 protected:
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
    if (level > wxLOG_Message) return;
    std::fprintf(stderr, "the toolkit would show a box: %s\n", message.utf8_str().data());
    abort();
  }
};

const std::string& configFile() {
  static const std::string path = [] {
    const std::string folder = makeTestFolder("configfuzz");
    if (folder.empty()) abort();
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    delete wxLog::SetActiveTarget(new BoxedLogIsAFinding);
    return AppConfig::filePath("Zib2");
  }();
  return path;
}

void readAll(const AppConfig& config) {
  config.readString("languageID", "en");
  // The dialog's range of a side.
  config.readInt("resolutionWidth", 800, 1, 16384);
  config.readInt("resolutionHeight", 600, 1, 16384);
  config.readBool("resolutionFullscreen", true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = configFile();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  return fuzzOneInput([&] {
    {
      AppConfig config("Zib2");
      readAll(config);
      config.writeInt("resolutionWidth", config.readInt("resolutionWidth", 800) + 1);
      config.writeString("languageID", config.readString("languageID", "en") + "x");
    }
    readAll(AppConfig("Zib2"));
  });
}
