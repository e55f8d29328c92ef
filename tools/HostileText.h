#pragma once
// Text shapes that once cost the readers exponential or quadratic work: the
// tests build them at full size, textseeds writes small ones as fuzz seeds.
#include <string>

namespace hostile_text {

// n macros, each calling the one below twice, then a call of the highest:
// 2^n expansions. The lowest macro's body is bottom (empty: no token at all).
inline std::string doublingMacros(int n, const char* bottom) {
  std::string s = std::string("#macro M0() {") + bottom + "}\n";
  for (int i = 1; i < n; ++i) {
    const std::string below = "M" + std::to_string(i - 1) + "()";
    s += "#macro M" + std::to_string(i) + "() { " + below + " " + below + " }\n";
  }
  return s + "M" + std::to_string(n - 1) + "()";
}

// n defines D0.. with their numbers, then the first and the last used.
inline std::string manyDefines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "#define D" + std::to_string(i) + " " + std::to_string(i) + "\n";
  return s + "D0 D" + std::to_string(n - 1);
}

// n one-parameter macros M0.., then the first and the last called.
inline std::string manyMacros(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "#macro M" + std::to_string(i) + "(a) a\n";
  return s + "M0(x) M" + std::to_string(n - 1) + "(y)";
}

// A macro of n parameters whose body names each, called with n "a".
inline std::string manyParameters(int n) {
  std::string params, body, args;
  for (int i = 0; i < n; ++i) {
    params += "p" + std::to_string(i) + ",";
    body += " p" + std::to_string(i);
    args += "a,";
  }
  return "#macro P(" + params + ") {" + body + " }\nP(" + args + ")";
}

// One paste of n + 1 copies of the argument "xy".
inline std::string pasteChain(int n) {
  std::string s = "#macro C(a) { a";
  for (int i = 0; i < n; ++i) s += " ## a";
  return s + " }\nC(xy)";
}

// One section "s" of n pairs k0 = 0 ...
inline std::string manyPairs(int n) {
  std::string s = "[s]\n";
  for (int i = 0; i < n; ++i) s += "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  return s;
}

// n sections s0.. of one pair k each.
inline std::string manySections(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "[s" + std::to_string(i) + "] k = " + std::to_string(i) + "\n";
  return s;
}

// A section whose name is n times "a.", with one pair k = 1.
inline std::string longSectionName(int n) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) s += "a.";
  return s + "] k = 1";
}

}  // namespace hostile_text
