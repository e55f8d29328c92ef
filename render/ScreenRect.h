#pragma once
// Axis-aligned rectangles in the current projection, for full-screen and
// on-screen 2D work. The caller sets the projection and the material.
//
// drawScreenQuad, drawTexturedQuad (any texture-coordinate corners),
// drawColoredScreenQuad, drawShadowRect. bench/cull_bench prints sphere and box
// classifications per second against a 640x480 perspective frustum under four
// nested transforms, beside OpenSceneGraph's osg::Polytope
// (libopenscenegraph-dev, linked into this benchmark only) given the same six
// planes, carried into the volumes' space once per pass; both sides' classes
// are compared (it needs no window: the frustum tests touch no OpenGL state).

// A textured rectangle at depth 0: texture coordinate (0, 0) at (x, y) and
// (1, 1) at (x + w, y + h). A negative width or height mirrors it and
// reverses its winding.
void drawScreenQuad(float x, float y, float w, float h);
// A rectangle at depth 0 with texture coordinate (s0, t0) at (x, y) and
// (s1, t1) at (x + w, y + h), the other two corners mixing them.
void drawTexturedQuad(float x, float y, float w, float h, float s0, float t0, float s1, float t1);
// The same in the colour r, g, b with the alpha.
void drawColoredScreenQuad(float x, float y, float w, float h, float r, float g, float b, float alpha);
// An untextured rectangle at depth 0.5.
void drawShadowRect(float x, float y, float w, float h);
