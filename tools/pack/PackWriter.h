#pragma once
// Builds pack files ("<name>.PAK") in the layout the file layer reads
// (core/io/PackFormat.h): a common part, then one section per language.
#include <cstdint>
#include <string>
#include <vector>

struct PackItem {
  std::string name;  // as the loader asks for it
  std::vector<uint8_t> data;
};

struct PackSection {
  std::string tag;  // language code, at most 4 characters
  std::vector<PackItem> items;
  // Read after an eFS::alignGroup (a level's speech): they start at the
  // section's next multiple of pack::kGroupAlign, and the section is padded
  // to one.
  std::vector<PackItem> afterAlignment = {};
};

// The pack image: the header, the common items, then each section's items,
// each item padded to the next multiple of 128; the header and each item
// carry their check sums. Throws
// std::invalid_argument for names that do not fit their fields or more than
// 8 sections.
std::vector<uint8_t> buildPack(const std::string& streamName, const std::vector<PackItem>& common,
                               const std::vector<PackSection>& languages);

// The items of a folder and its subfolders, named by their relative path
// with '/' separators, in byte order of the names.
std::vector<PackItem> itemsFromFolder(const std::string& folder);

// One item per name, in the order given, each named exactly as given (the
// loader asks for it so) and read from the folder the way the engine maps
// names: '\' or '/', any letter case. Throws std::invalid_argument for a
// name that is refused or has no file.
std::vector<PackItem> itemsFromNames(const std::string& folder, const std::vector<std::string>& names);
