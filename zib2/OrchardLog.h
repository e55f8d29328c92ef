#pragma once
// The orchard's part of the program's frame log (see ProgramSwitches.h).
class FrameLogScene;

// Where the level has its keeper: " keeper STATE" and its counts, " zones Z
// touches T bells B heard H visits V", the aiming arm's yaw and pitch in
// degrees " arm Y P", " vibrate on|off"; then the morphing box's mix " morph
// FROM TO WEIGHT", the lantern " lantern X Y Z SCALE" and the cart " cart X Y
// Z", each where the level has it.
void logOrchard(const FrameLogScene& scene);
