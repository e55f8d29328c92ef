// keyseeds DIR: the seed corpus of the key bindings file's fuzz target in
// DIR/keyini: files the game wrote (the defaults, and a table rebound with
// unbound actions, the mouse off and small volumes) and the reader's edge
// cases made from them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/AudioServices.h"
#include "app/KeyBindings.h"
#include "app/KeyIni.h"
#include "app/Pad.h"
#include "core/io/Directories.h"
#include "tools/KeyIniForms.h"

namespace fs = std::filesystem;

namespace {

fs::path g_out;
fs::path g_work;

void fail(const std::string& what) {
  std::fprintf(stderr, "keyseeds: %s\n", what.c_str());
  std::exit(1);
}

void writeSeed(const std::string& name, const std::string& bytes) {
  std::ofstream out(g_out / name, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) fail("cannot write " + (g_out / name).string());
}

// The file saveKeyIni writes for the current table and volumes, kept as a seed.
std::string savedSeed(const char* name) {
  saveKeyIni("key.ini");
  std::ifstream in(g_work / "key.ini", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (text.str().empty()) fail("nothing was saved");
  writeSeed(name, text.str());
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: keyseeds DIR\n");
    return 2;
  }
  g_out = fs::path(argv[1]) / "keyini";
  fs::create_directories(g_out);
  std::string pattern = (fs::temp_directory_path() / "keyseeds-XXXXXX").string();
  if (!mkdtemp(pattern.data())) fail("no scratch folder");
  g_work = pattern;
  const std::string folder = pattern + "/";
  setSearchDirectories(eWString(folder.c_str()), eWString((folder + "media/").c_str()));

  useMouse = true;
  const std::string defaults = savedSeed("defaults");
  for (int32_t i = 0; i < KF_COUNT; i += 2) keyBindings[i] = {eString(), -1, i + 0x5080, i % 8};
  useMouse = false;
  setMasterMusicVolume(0.125f);
  setMasterSFXVolume(1e-5f);
  savedSeed("rebound");
  for (const key_ini_forms::Form& form : key_ini_forms::edgeCases(defaults)) writeSeed(form.name, form.text);
  fs::remove_all(g_work);
  return 0;
}
