#pragma once
// The particle library's start-up: after its classes are registered, the
// static full-screen gadgets "fsSprite" and "fsmb" join the static gadget
// pool, so every script and archive finds them by name and class, and the
// emitters' sine table is filled. Running it again adds neither gadget
// twice and fills the table afresh.
//
// linkParticleLibrary, the last step of registerParticleClasses, pools both
// (skipping those already pooled), after the script library's three, and fills
// the emitters' particleSineTable (again at every call).
// registerParticleClasses installs the fade seam on theFSSprite() (begin then
// black, end, alpha set at once, hidden).
void linkParticleLibrary();

// Entry i: the sine of i tenths of a degree, for 0 to 449.9 degrees; the
// cosine of i tenths is entry i + 900. Emitters index it with angles of 0
// to 360 degrees. Apart from the core's binary-angle table.
inline constexpr int kParticleSineTableSize = 4500;
extern float particleSineTable[kParticleSineTableSize];
