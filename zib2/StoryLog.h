#pragma once
// The frame log's part for a level's story, told by the actor "snowman":
// its innermost state, the game's crystal counter, the letter writer's lines on screen with the glyphs
// fully shown of each, the countdown, the counter and the crystal meter's
// value while they show, the plain writer's icon while it shows, the
// yes/no box while it is up (and its selection), cinema mode, and a movie
// played since the last frame with how it ended. The movie's length in
// milliseconds goes to standard error: it follows the clock, not the frames.
class FrameLogScene;

void printStoryLog(const FrameLogScene& scene);
