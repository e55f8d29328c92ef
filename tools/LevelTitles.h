#pragma once
// The level table's titles in the language file: "level_N" and
// "level_N_short" for each level number, in the six languages.
#include <string>

namespace demo {

// The entries in the language file's text form.
std::string levelTitleEntries();

}  // namespace demo
