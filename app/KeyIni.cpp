#include "app/KeyIni.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "app/AudioServices.h"
#include "app/KeyBindings.h"
#include "core/IniFile.h"
#include "core/error.h"
#include "core/io/Directories.h"
#include "core/io/FileUtil.h"
#include "core/lang/Exception.h"
#include "platform/files.h"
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

// A damaged file never stops a start: what it set is undone, the player's
// copy goes aside so the next write starts afresh, and one message says why.
void setAsideDamaged(const char* name, std::string reason, bool mouse, float musicVolume, float sfxVolume) {
  setDefaultKeyBindings();
  useMouse = mouse;
  setMasterMusicVolume(musicVolume);
  setMasterSFXVolume(sfxVolume);
  while (!reason.empty() && reason.back() == '\n') reason.pop_back();
  const std::string path = writeTarget(getSaveDir().c_str(), name, false);
  FileStatus status;
  if (path.empty() || !statusOf(path, status) || status.isFolder) {
    std::fprintf(stderr, "%s is damaged; the game starts with the default keys and volumes.\n%s\n", name,
                 reason.c_str());
    return;
  }
  const std::string kept = keepAside(path, ".damaged");
  if (kept.empty()) {
    std::fprintf(stderr,
                 "%s is damaged and cannot be kept aside (%s); the game starts with the default keys and volumes.\n"
                 "%s\n",
                 path.c_str(), std::strerror(errno), reason.c_str());
    return;
  }
  std::fprintf(stderr, "%s is damaged; it is kept as %s, and the game starts with the default keys and volumes.\n%s\n",
               path.c_str(), kept.c_str(), reason.c_str());
}

}  // namespace

void readKeyIni(const char* name) {
  const bool mouse = useMouse;
  const float musicVolume = getMasterMusicVolume(), sfxVolume = getMasterSFXVolume();
  try {
    eFatalTrap trap;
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
  } catch (const eTrappedFatal& damaged) {
    setAsideDamaged(name, damaged.message, mouse, musicVolume, sfxVolume);
  } catch (const eException& damaged) {
    setAsideDamaged(name, damaged.message().c_str(), mouse, musicVolume, sfxVolume);
  }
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
