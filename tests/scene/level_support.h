#pragma once
// A private media folder for tests that load scene files, and a writer of
// such files from nodes the test builds.
#include <filesystem>
#include <fstream>
#include <string>

#include "core/io/Directories.h"
#include "scene/Cache.h"
#include "scene_support.h"
#include "tests/support/search_folders.h"

class LevelFileTest : public SceneTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_folders.enter("zib2-level"));
    _root = _folders.root();
    Cache::clear();
  }
  void TearDown() override {
    Cache::clear();
    _folders.leave();
    SceneTest::TearDown();
  }

  // Stores the object as the file's root; the current scene is kept.
  void writeFile(const std::string& name, eObject* object) {
    const std::vector<uint8_t> bytes = saved(object, kSceneFileVersion);
    std::filesystem::create_directories(std::filesystem::path(_root + name).parent_path());
    std::ofstream(_root + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  SearchFolders _folders;
  std::string _root;
};
