#pragma once
// A test with save and media folders of its own, where it writes the scripts
// it compiles; the script cache is emptied after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scene/Cache.h"
#include "tests/support/search_folders.h"

class ScriptFolderTest : public ::testing::Test {
 protected:
  explicit ScriptFolderTest(const char* name) : _name(name) {}
  void SetUp() override { ASSERT_TRUE(folders.enter(_name, "save/", "media/")); }
  void TearDown() override {
    Cache::clear();
    folders.leave();
  }
  void write(const std::string& name, const std::string& text) {
    const std::string path = folders.root() + "media/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
  }
  SearchFolders folders;

 private:
  const char* _name;
};
