#pragma once
// The built-in default font's archive image (builtInFontImage), a source
// tools/mkfont writes at build time from DejaVu Sans (fonts-dejavu-core,
// through FreeType); registerHudClasses installs it as
// thePresentationHooks.defaultFontImage. Nothing of it is committed.
// tools/mkfont/FontMaker (library fontmaker): the built-in font's 171 codes
// (every letter of the six languages' texts, capitals included), the pad-button
// pictures drawn by code, and the solid test font (makeSolidFont: every cell
// opaque white, widths 10 for the space, 30 for buttons, 20 else) that the
// HUD's tests draw with; mkfont --solid OUT.ar writes it as a file. mkfont
// compiles hud/Font.cpp itself: the hud library holds the image mkfont writes.
#include <cstdint>

const uint8_t* builtInFontImage(uint32_t* size);
