#pragma once
// The frame log's record of the forest's creatures and gadgets, where the
// current level has them (see ProgramSwitches.h): for each actor
// " NAME X Y Z STATE face FX FY" (its world position, innermost state and
// its -Y in the world), followed by what its gadget did: a fleeing deer's
// flock heading (" heading HX HY"), the moth swarm (" moths N X Y Z near D":
// its count, middle and the nearest moth's distance from the hero), a
// butterfly's phase (1 flying, 2 landing, 3 taking off, 4 resting), the
// jaws' catch, the spider's body height, the bomb's burst (" blast N" live
// sparks), the windmill's yaw, the chain's links, the lantern's light red
// and child count, the turret's beacon, the pylon's bolt, the lamp's flame
// and no-collide flags, the lock's step, the guide's ring, the carousel's
// yaw and seat, the scarecrow's hand and straw, the node the hat hangs
// under, the point each walker goes to (" to X Y Z", the boar's den by
// name), the puppy's flock heading, the lantern's green and the height of
// the crow's wings' up, the live particles of the fountain's spray
// and mist, the pushed barrel's speed and spin (" speed V spin DEGREES"),
// and, while shown, the motes and the sparks (" motes ALPHA N",
// " sparks ALPHA N": visibility and particles placed in the last view),
// the switched markers (" vs near on|off vs far on|off") and the rocks
// drawn instanced (" instanced NAME N at X Y ...").
class FrameLogScene;
class eTransform;

// Appends to the current frame's line, on the C stream.
void logForest(const FrameLogScene& scene, const eTransform* hero);
