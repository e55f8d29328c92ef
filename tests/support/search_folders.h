#pragma once
// Points the save and media folders at a private test folder for one test and
// puts the old ones back afterwards.
#include <filesystem>
#include <string>

#include "core/io/Directories.h"
#include "tests/support/test_folder.h"

class SearchFolders {
 public:
  // Makes the folder and searches `save` and `media` below it (both the folder
  // itself when empty); false when no folder could be made.
  bool enter(const char* prefix, const std::string& save = "", const std::string& media = "") {
    _root = makeTestFolder(prefix);
    if (_root.empty()) return false;
    std::filesystem::create_directories(_root + save);
    std::filesystem::create_directories(_root + media);
    _oldSave = getSaveDir();
    _oldMedia = getMediaDir();
    setSearchDirectories(eWString((_root + save).c_str()), eWString((_root + media).c_str()));
    _entered = true;
    return true;
  }
  void leave() {
    if (_entered) setSearchDirectories(_oldSave, _oldMedia);
    _entered = false;
    removeTestFolders();
  }
  // The private folder, with its trailing slash.
  const std::string& root() const { return _root; }

 private:
  std::string _root;
  eWString _oldSave, _oldMedia;
  bool _entered = false;
};
