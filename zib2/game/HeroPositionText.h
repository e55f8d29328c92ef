#pragma once
// The hero's position as text over the game ("Zib at x, y, z" with the default
// eFont, so zib2game links hud), for the cheat that asks for it.
#include "core/math/Point.h"

class eDrawContext;

// "Zib at x, y, z" (each truncated to an integer) with the default font on a
// 640 x 480 overlay: x 30, y 60, size 0.4, grey 0.6. Nothing without a font.
void drawHeroPosition(eDrawContext& context, const ePoint3& heroWorld);
