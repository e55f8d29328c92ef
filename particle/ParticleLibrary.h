#pragma once
// The particle library's start-up (linkParticleLibrary, the last step of
// registerParticleClasses): after its classes are registered, the static
// full-screen gadgets "fsSprite" and "fsmb" join the static gadget pool after
// the script library's three, so every script and archive finds them by name
// and class, and the emitters' sine table (particleSineTable) is filled.
// Running it again adds neither gadget twice (those already pooled are skipped)
// and fills the table afresh. registerParticleClasses installs the fade seam on
// theFSSprite() (begin then black, end, alpha set at once, hidden).
void linkParticleLibrary();

// Entry i: the sine of i tenths of a degree, for 0 to 449.9 degrees; the
// cosine of i tenths is entry i + 900. Emitters index it with angles of 0
// to 360 degrees. Apart from the core's binary-angle table.
inline constexpr int kParticleSineTableSize = 4500;
extern float particleSineTable[kParticleSineTableSize];
