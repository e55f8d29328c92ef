#pragma once
// A level's stand-in for the program runs: the game reads the player's save
// folder before its own media, so a pack there replaces the level's. Its
// files are the ones a load of the level asks for, in the order it asks.
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/pack/PackWriter.h"

// The names of the order list (one a line), each read from the folder the
// stand-in's writer filled where it wrote that file, else from the game's
// media.
inline std::vector<PackItem> standInItems(const std::string& order, const std::string& folder,
                                          const std::string& media) {
  std::istringstream names(order);
  std::vector<PackItem> items;
  for (std::string name; std::getline(names, name);) {
    if (name.empty()) continue;
    try {
      items.push_back(itemsFromNames(folder, {name})[0]);
    } catch (const std::invalid_argument&) {
      items.push_back(itemsFromNames(media, {name})[0]);
    }
  }
  return items;
}
