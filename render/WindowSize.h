#pragma once
// The game window's size as the last reshape left it, which the drawing reads
// for its projections and screen texts; the window shell reshapes. Main
// thread only.

// The size of the last reshape, at least 1 by 1.
int getWindowWidth();
int getWindowHeight();
float getAspectRatio();
// The shell's reshape: sizes below 1 become 1; stores them and sets the viewport.
void onReshape(int width, int height);
