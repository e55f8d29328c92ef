#pragma once
// A private save folder and media folder for each file-layer test, and the
// pattern of a fatal message.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/io/Directories.h"
#include "core/io/FS.h"
#include "core/platform/mem.h"
#include "tests/support/search_folders.h"

// The fatal routine's text for `message`, as a death-test pattern.
inline std::string fatalText(const std::string& message) {
  std::string out = "Error\\[[^]]*\\]: ";
  for (char c : message) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// Death tests match standard error; the fatal text goes to standard output.
#define EXPECT_FATAL(statement, message)            \
  EXPECT_EXIT(                                      \
      {                                             \
        dup2(2, 1);                                 \
        errno = 0;                                  \
        statement;                                  \
      },                                            \
      ::testing::ExitedWithCode(1), fatalText(message))

class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folders.enter("zib2-files", "save/", "media/"));
    root = folders.root();
  }

  void TearDown() override { folders.leave(); }

  // Writes root + rel, making its folders.
  void put(const std::string& rel, const std::string& content) {
    const std::filesystem::path p = root + rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }

  template <class Bytes>
  void putBytes(const std::string& rel, const Bytes& bytes) {
    put(rel, std::string(bytes.begin(), bytes.end()));
  }

  // A whole file as the engine reads it, through the search path or the pack.
  std::string load(const char* name) {
    int32_t size = 0;
    uint8_t* data = eFS::loadFile(name, &size, false);
    std::string s(reinterpret_cast<char*>(data), size_t(size));
    memFree(data);
    return s;
  }

  std::string slurp(const std::string& rel) {
    std::ifstream in(root + rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  SearchFolders folders;
  std::string root;
};
