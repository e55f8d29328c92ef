#pragma once
// The lake's part of the program's frame log (see ProgramSwitches.h).
class eObserver;
class FrameLogScene;
class Actor;

// Where the level has them: " boat SPEED" (the cruise speed) while the hero
// rides the motor boat, " swamp LIMIT SPEED" (the ride's speed limit and the
// hero's speed) while it rides the swamp channel, " race STATE lap L place P time T" once the race's
// keeping boat has set out (its state Race, win or Lost, the hero's lap and
// place and the race clock in ticks), " target CLASS" while the master
// camera follows another target than the hero's follow camera, " second
// CLASS" for each active second target, " deflect TIME AMPLITUDE" while a
// deflector's descent runs, " caustic FRAME" and " torpedo PHASE" (while the
// sight shows) of the platform's director, " EMITTER on|off VOLUME PAN" for
// each of the bell's emitters playing a sound (its newest: whether its voice
// started, what the emitter computed), " rain RINGS SPLASHES [Z]" (the
// rain's live rings and splashes, the newest ring's height), " bubbles|plankton
// ALPHA COUNT" while the flakes under water are shown (their visibility and the flakes
// placed in the last view), " float Z" (the float's height), " raft X Y Z
// SPEED [ripples TRAIL SPLASH WAVES]" (its place, drift speed and live
// ripple rings of each set), " subjective TIME FACTOR shown|hidden" while
// the hero's follow camera is in or winding out of the subjective view
// (its time, the eye's distance factor, the hero's visibility),
// " binoculars TIME Y" while their mask is enabled (its track's time and
// height on the screen), " flier X Y Z" (the free flier's place), and the
// camera the frame was drawn by:
// " camera CLASS" for a follow controller, " camera level NAME" for a level
// camera.
void logLake(const FrameLogScene& scene, Actor* hero, eObserver* observer);
