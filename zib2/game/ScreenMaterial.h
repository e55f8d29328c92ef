#pragma once
// Pictures drawn over the screen (the loading screen, its bar, the logo):
// a material over a new texture of the bitmap, sent to OpenGL at once.
#include "core/lang/Ref.h"

class eBitmap;
class eMaterial;

// Clamped: the texture's edges do not wrap around (a whole picture).
eRef<eMaterial> screenMaterial(eBitmap* bitmap, bool clamped);
