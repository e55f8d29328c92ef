#pragma once
// Key bindings files with the edge cases of the reader, made from one the game
// wrote: the tests read them, keyseeds writes them as fuzz seeds.
#include <string>
#include <vector>

namespace key_ini_forms {

// The text with its line of `key` left out.
inline std::string withoutLine(const std::string& text, const std::string& key) {
  const size_t at = text.find("\n" + key + " ");
  if (at == std::string::npos) return text;
  return text.substr(0, at + 1) + text.substr(text.find('\n', at + 1) + 1);
}

// The text with the value of `key` replaced.
inline std::string withValue(const std::string& text, const std::string& key, const std::string& value) {
  const size_t at = text.find("\n" + key + " ");
  if (at == std::string::npos) return text;
  const size_t from = text.find("= ", at) + 2;
  return text.substr(0, from) + value + text.substr(text.find('\n', from));
}

// Every line ended by "\r\n", as another system writes it.
inline std::string withCrlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct Form {
  const char* name;
  std::string text;
  std::string fatal;  // the reader's fatal message before its place, "" when it reads
  const char* at = "";  // the line start of the place the message names
};

// The forms made from `written`, a file the game wrote.
inline std::vector<Form> edgeCases(const std::string& written) {
  return {
      {"only-music", "[music]\nmusicVolume = 0.25\nsfxVolume = 0.5\n", ""},
      {"crlf", withCrlf(written), ""},
      {"unbound-jump", withValue(written, "KF_JUMP_key", "-1"), ""},
      // Codes no device has: a key past 255, a pad code between buttons and sticks, a ninth mouse button.
      {"codes-out-of-range",
       withValue(withValue(withValue(written, "KF_JUMP_key", "300"), "KF_JUMP_pad", "200"), "KF_JUMP_mouse", "8"),
       ""},
      {"mouse-off", withValue(written, "useMouse", "0"), ""},
      {"missing-key", withoutLine(written, "KF_RRIGHT_mouse"), "key <KF_RRIGHT_mouse> not found in section <qwerty>.",
       "[qwerty]"},
      {"bad-number", withValue(written, "KF_JUMP_key", "x1"), "invalid number: KF_JUMP_key = x1", "KF_JUMP_key"},
      {"code-beyond-32-bits", withValue(written, "KF_JUMP_key", "4294967353"),
       "invalid number: KF_JUMP_key = 4294967353 (beyond 32 bits)", "KF_JUMP_key"},
      {"bad-volume", withValue(written, "sfxVolume", "loud"), "invalid float: sfxVolume = loud", "sfxVolume"},
      {"volume-of-60-digits", withValue(written, "musicVolume", "1" + std::string(59, '0')),
       "invalid float: musicVolume = 1" + std::string(59, '0') + " (beyond the float range)", "musicVolume"},
      {"negative-volume", withValue(written, "sfxVolume", "-0.5"), "invalid float: sfxVolume = -0.5 (outside 0 to 1)",
       "sfxVolume"},
      {"volume-above-1", withValue(written, "musicVolume", "1.0001"),
       "invalid float: musicVolume = 1.0001 (outside 0 to 1)", "musicVolume"},
  };
}

}  // namespace key_ini_forms
