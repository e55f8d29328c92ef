#pragma once
// The hero's figure (tools/HeroFigure, in gamemedia): a body, a skin-coloured
// head, two arms and two legs of unlit blue boxes filling the hero's
// collision cylinder (radius 30, 115 high, the feet at the actor's origin,
// facing -Y), and the looping tracks its states play: "push", "stand",
// "walk", "run", "jump", "fall" and "swim" (tracks 0 to 6, the numbers the
// hero's script plays its gaits by) and, for the snow level's hero,
// "speedUp". The arms and legs turn about their shoulders and hips by one
// controller each, its child per track.
//
// The actor's root motion stays what the movement modes read: "push" moves
// it pushPace a tick along its facing, "speedUp" speedUpPace; every other
// track takes the push's (a mode that moves by the root motion moves alike
// whatever its state plays). The figure's meshes collide with nothing; the
// old block "zibBody" stays as the hero's collision-only geometry, undrawn,
// so that what other queries meet is unchanged.
class Actor;

namespace demo {

// The tracks in their order on the actor; speedUpPace 0 leaves "speedUp" out.
void addHeroFigure(Actor* hero, float pushPace, float speedUpPace);

}  // namespace demo
