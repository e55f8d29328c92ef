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
  const char* fatal;  // the reader's fatal message, null when it reads
};

// The forms made from `written`, a file the game wrote.
inline std::vector<Form> edgeCases(const std::string& written) {
  return {
      {"only-music", "[music]\nmusicVolume = 0.25\nsfxVolume = 0.5\n", nullptr},
      {"crlf", withCrlf(written), nullptr},
      {"unbound-jump", withValue(written, "KF_JUMP_key", "-1"), nullptr},
      // Codes no device has: a key past 255, a pad code between buttons and sticks, a ninth mouse button.
      {"codes-out-of-range",
       withValue(withValue(withValue(written, "KF_JUMP_key", "300"), "KF_JUMP_pad", "200"), "KF_JUMP_mouse", "8"),
       nullptr},
      {"mouse-off", withValue(written, "useMouse", "0"), nullptr},
      {"missing-key", withoutLine(written, "KF_RRIGHT_mouse"), "key <KF_RRIGHT_mouse> not found in section <qwerty>."},
      {"bad-number", withValue(written, "KF_JUMP_key", "x1"), "invalid number: KF_JUMP_key = x1"},
      {"bad-volume", withValue(written, "sfxVolume", "loud"), "invalid float: sfxVolume = loud"},
  };
}

}  // namespace key_ini_forms
