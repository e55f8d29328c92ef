#pragma once
// Irrlicht's particle systems under its null video driver: systemCount
// systems of the given live count, each a point-sized box emitter (life
// 3.3 s), a fade-out and a gravity affector, stepped 33 ms a frame with
// OnAnimate, doParticleSystem and render. Answers the best of runs runs in ns a particle and frame.
double irrlichtParticleNs(int frames, int systemCount, int particles, int runs);
