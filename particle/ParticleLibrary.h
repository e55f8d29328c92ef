#pragma once
// The particle library's start-up: after its classes are registered, the
// static full-screen gadgets "fsSprite" and "fsmb" join the static gadget
// pool, so every script and archive finds them by name and class, and the
// emitters' sine table is filled. Running it again adds neither gadget
// twice and fills the table afresh.
void linkParticleLibrary();

// Entry i: the sine of i tenths of a degree, for 0 to 449.9 degrees; the
// cosine of i tenths is entry i + 900. Emitters index it with angles of 0
// to 360 degrees. Apart from the core's binary-angle table.
inline constexpr int kParticleSineTableSize = 4500;
extern float particleSineTable[kParticleSineTableSize];
