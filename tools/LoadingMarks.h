#pragma once
// Each level's loading picture shows the level's place in the game's table
// (kLevelNames) as that many filled marks of a row of seven along its top, in
// its palette's last index (its lightest). No two levels' pictures are then
// alike, and a check of a loading screen can tell which level's picture it
// shows by counting the marks, without reading the picture's files.
#include <cstdint>
#include <string>

class eBitmap;

namespace demo {

// The row, in texels of the 512 x 256 picture: mark k (0 to 6) covers x
// kMarkLeft + k * kMarkPitch to kMarkWidth - 1 further, y kMarkTop to
// kMarkHeight - 1 further.
inline constexpr int32_t kMarkLeft = 176, kMarkPitch = 24, kMarkWidth = 16, kMarkTop = 6, kMarkHeight = 12;
inline constexpr int32_t kMarkSlots = 7;

// The level's place (1 for the hub), or 0 for a name the table does not hold.
int32_t levelPlace(const std::string& level);
// The level's marks drawn into its 8-bit picture; false for a level the
// table does not hold or a picture other than 512 x 256 in 8 bits.
bool markLevelPlace(eBitmap* picture, const std::string& level);

}  // namespace demo
