#pragma once
// A private media folder for tests that load scene files, and a writer of
// such files from nodes the test builds.
#include <filesystem>
#include <fstream>
#include <string>

#include "core/io/Directories.h"
#include "scene/Cache.h"
#include "scene_support.h"
#include "tests/support/test_folder.h"

class LevelFileTest : public SceneTest {
 protected:
  void SetUp() override {
    _root = makeTestFolder("zib2-level");
    ASSERT_FALSE(_root.empty());
    _oldSave = getSaveDir();
    _oldMedia = getMediaDir();
    setSearchDirectories(eWString(_root.c_str()), eWString(_root.c_str()));
    Cache::clear();
  }
  void TearDown() override {
    Cache::clear();
    setSearchDirectories(_oldSave, _oldMedia);
    removeTestFolders();
    SceneTest::TearDown();
  }

  // Stores the object as the file's root; the current scene is kept.
  void writeFile(const std::string& name, eObject* object) {
    const std::vector<uint8_t> bytes = saved(object, kSceneFileVersion);
    std::filesystem::create_directories(std::filesystem::path(_root + name).parent_path());
    std::ofstream(_root + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  std::string _root;
  eWString _oldSave, _oldMedia;
};
