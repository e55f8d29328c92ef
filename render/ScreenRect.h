#pragma once
// Axis-aligned rectangles in the current projection, for full-screen and
// on-screen 2D work. The caller sets the projection and the material.

// A textured rectangle at depth 0: texture coordinate (0, 0) at (x, y) and
// (1, 1) at (x + w, y + h). A negative width or height mirrors it and
// reverses its winding.
void drawScreenQuad(float x, float y, float w, float h);
// The same in the colour r, g, b with the alpha.
void drawColoredScreenQuad(float x, float y, float w, float h, float r, float g, float b, float alpha);
// An untextured rectangle at depth 0.5.
void drawShadowRect(float x, float y, float w, float h);
