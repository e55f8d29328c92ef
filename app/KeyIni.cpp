#include "app/KeyIni.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "app/AudioServices.h"
#include "app/KeyBindings.h"
#include "core/IniFile.h"
#include "core/io/Directories.h"
#include "core/io/FileUtil.h"
#include "core/lang/Exception.h"
#include "platform/writepaths.h"

namespace {

// The music manager's volumes run from 0 to 1; the reader refuses others.
constexpr float kLowestVolume = 0, kHighestVolume = 1;

// A volume as "%g" gives it, without the locale's decimal comma. The reader
// takes no exponent, so a value "%g" would write with one is written with the
// same six significant digits in plain decimal; one that is no number at all
// is written as 0, one outside the range as its nearer end: the file must
// read again at the next start.
std::string volumeText(float volume) {
  if (!std::isfinite(volume)) return "0";
  volume = std::clamp(volume, kLowestVolume, kHighestVolume);
  char text[64];
  const double value = volume;
  char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
  const std::string general(text, end);
  const size_t e = general.find('e');
  if (e == std::string::npos) return general;
  const int exponent = std::stoi(general.substr(e + 1));
  end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, exponent < 5 ? 5 - exponent : 0).ptr;
  std::string fixed(text, end);
  if (fixed.find('.') != std::string::npos) {
    fixed.erase(fixed.find_last_not_of('0') + 1);
    if (fixed.back() == '.') fixed.pop_back();
  }
  return fixed;
}

}  // namespace

void readKeyIni(const char* name) {
  std::optional<eIniFile> ini;
  try {
    ini.emplace(eString(name));
  } catch (const eFileNotFoundException&) {
    return;
  }
  loadKeyBindings(*ini);
  if (!ini->hasSection("music")) return;
  eIniSection* music = ini->getSection("music");
  setMasterMusicVolume(music->getFloat("musicVolume", kLowestVolume, kHighestVolume));
  setMasterSFXVolume(music->getFloat("sfxVolume", kLowestVolume, kHighestVolume));
}

bool saveKeyIni(const char* name) {
  std::printf("eZib2Gamelet::saveIniFile(): iniFileName: %s\n", writeTarget(getSaveDir().c_str(), name, false).c_str());
  std::ostringstream out;
  writeKeyBindings(out);
  out << "[music]\n"
      << "musicVolume = " << volumeText(getMasterMusicVolume()) << '\n'
      << "sfxVolume = " << volumeText(getMasterSFXVolume()) << '\n';
  const std::string text = out.str();
  return writeFileOrWarn(name, text.data(), int32_t(text.size()), "the key bindings");
}
