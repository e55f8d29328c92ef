#pragma once
// Debug shapes and text, drawn in immediate mode in the current OpenGL colour
// and modelview matrix. Callers bracket them with the draw context's
// beginDebugDraw and endDebugDraw.
//
// drawText (raster position), drawScreenText and drawScreenTextf (window pixels
// from the bottom-left, 1024-byte format buffer, cut), drawBox, drawSphere,
// drawCylinder (eCylinderShape), drawLine, drawArrow, drawAxes, glMultSRP
// (counted in loadXforms).
#include <cstdint>

#include "core/math/Box3.h"

struct eSRP;

// glMultSRP calls since the draw statistics were last reset.
extern int32_t loadXforms;

// Text in the GLUT 8x13 bitmap font at a 2D raster position, or at a point.
void drawText(int x, int y, const char* text);
void drawText(const ePoint3& at, const char* text);
// White text with its baseline y pixels above the window's bottom edge and x
// pixels from its left edge, whatever the projection; binds the null material
// and leaves the matrices and attributes as they were.
void drawScreenText(int x, int y, const char* text);
// Formatted into 1024 bytes; longer texts are cut.
void drawScreenTextf(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));

// A box, as its twelve edges or as six faces.
void drawBox(const eBox3& box, bool solid);
// A sphere of 12 slices and 12 stacks.
void drawSphere(const ePoint3& centre, float radius, bool solid);
// An upright cylinder around its centre.
struct eWireCylinder {
  float x, y, z;
  float height, radius;
};
void drawCylinder(const eWireCylinder& cylinder);
void drawLine(const ePoint3& a, const ePoint3& b);
// A line with a four-line head at `to`; equal ends draw only a solid sphere of radius 1.
void drawArrow(const ePoint3& from, const ePoint3& to);
// Arrows along +x, +y, +z in red, green and blue, unlit and untextured; the
// current colour is left blue.
void drawAxes(float length);

// Multiplies the current OpenGL matrix by the transform. The rotation turns
// by the negated angle, the sense in which eQuat::rotate turns vectors.
void glMultSRP(const eSRP& transform);
