#pragma once
// Private folders for tests that write files. A death-test child ends in the
// fatal routine's exit without its TearDown, so what is left is removed when
// the process ends: by each process only the folders it made itself (a
// forked child must not take its parent's away).
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct TestFolder {
  std::string path;
  pid_t maker;
};

inline std::vector<TestFolder>& testFolders() {
  static std::vector<TestFolder> folders;
  return folders;
}

inline void removeTestFolders() {
  const pid_t self = getpid();
  for (const TestFolder& f : testFolders())
    if (f.maker == self) std::filesystem::remove_all(f.path);
  testFolders().clear();
}

// Makes "/tmp/<prefix>-XXXXXX/" (with the trailing slash); empty on failure.
inline std::string makeTestFolder(const char* prefix) {
  // The list is made before the handler is registered, so it outlives it.
  static const bool registered = (testFolders(), std::atexit(removeTestFolders), true);
  (void)registered;
  std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  testFolders().push_back(TestFolder{pattern, getpid()});
  return pattern + "/";
}

// The whole content of a file a test wrote or expects; empty when missing.
inline std::string readTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
