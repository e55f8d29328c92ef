#pragma once
// The frame log's part for the snow level's course (a scene with the node
// "boardSlope"): the hero's horizontal speed from its history, its heading, and the
// camera the frame was drawn with: the newest source of the master camera,
// its follow controller's class or its slave camera's controller's class,
// and the frames into a camera shake while one runs.
class FrameLogScene;

void printSnowLog(const FrameLogScene& scene);
