#pragma once
// The particle library's start-up: after its classes are registered, the
// static full-screen gadgets "fsSprite" and "fsmb" join the static gadget
// pool, so every script and archive finds them by name and class. Running
// it again adds neither twice.
void linkParticleLibrary();
