#pragma once
// The hero's energy bar's pictures (tools/EnergyBarMedia, in gamemedia): the
// fill "misc/powerBars/energy.tga", 256 x 64, a green band across its middle
// (rows 20 to 43) shaded light at its top edge, and the icon
// "misc/powerbars/beczka.tga", 64 x 64, a red heart in rows 8 to 45; the frame
// round the band is the meters' "misc/powerbars/powerBarRamka.tga". The user
// interface's bar reads them (names as the bar spells them) at half scale:
// slid out with the HUD's energy item, 45 up, all they show lies above the
// screen's top.
#include <cstdint>
#include <string>

namespace demo {

// The fill band's colour at its middle row.
inline constexpr uint8_t kEnergyGreen[3] = {70, 210, 90};

bool writeEnergyBarPictures(const std::string& folder);

}  // namespace demo
