#pragma once
// The small game logo in the top right corner over the menus: the logo material
// by language, drawn at (500, 20) through any depth, GL_LEQUAL afterwards.
#include "core/lang/Ref.h"
#include "core/lang/String.h"

class eDrawContext;
class eMaterial;

// "misc/demo_pc_ml/zib_small_logo.tga", "..._pl.tga" for "pl".
eString smallLogoPath(const eString& language);
// The logo as a two-sided, blended material (source alpha over one minus
// source alpha), its texture clamped both ways and uploaded. A missing file is
// the bitmap loader's error.
eRef<eMaterial> loadSmallLogo(const eString& language);
// White, the depth test always passing, at (500, 20), 115.2 x 57.6 of a y-down
// 640 x 480 screen; the depth test is less-or-equal afterwards.
void drawSmallLogo(eDrawContext& context, eMaterial* logo);
