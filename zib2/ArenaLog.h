#pragma once
// The arena's part of the frame log: for each of its creatures and gadget
// actors found in the scene, its name, place and innermost state, then
// what it keeps: its persistent float, its shooting score, where its neck
// bone faces, its animation dumper's last report and the bullets out of its
// pool; then the hero's eggs out of its pool, where its head faces and its
// aiming crosshair.
class FrameLogScene;

void logArena(const FrameLogScene& scene);
