#pragma once
// Debug shapes drawn in the current OpenGL colour and modelview matrix.
#include "core/math/Box3.h"

// A box, as its twelve edges or as six faces.
void drawBox(const eBox3& box, bool solid);
// Text in the GLUT 8x13 bitmap font at a 2D raster position, or at a point.
void drawText(float x, float y, const char* text);
void drawText(const ePoint3& at, const char* text);
// The three coordinate axes in red, green and blue, unlit and untextured.
void drawAxes(float length);
