#pragma once
// The demo movie, played full screen and blocking. One movie is open at a time;
// call aviOpen, aviPlay, aviClose in that order on the main thread with the
// OpenGL context current.
//
// aviOpen: media path, then local media path, opened through eFS::openRaw and
// read with the raw file calls (not found or no AVI file: "Cannot open avi file
// "); the frame buffer of 512 x 512 (lowered to the largest texture) and its
// RGB texture; total time and frame time in whole ms over the frames the file
// holds (the header's length, or the stream's chunks counted when the header
// claims more; no frames, a frame time under 1 ms or a length past 2^31 ms
// refused with a console line); the sound track, which must be mono PCM: loaded
// whole into one sample (createIndirectSample of the bytes read) and started at
// once on the scene's ambient emitter (stereo PCM fatal, other formats silent;
// sfxMasterVolume 1 until aviClose puts the old value back). aviOpenSource
// opens a source at hand (the fuzz target).
//
// While aviPlay runs the frame loop stands still and the player runs its own
// loop on aviTimeMs (the counter getTime in ms; tests drive it with
// setClockSource): it decodes the frame the clock asks for and copies it into
// the one texture (aviShowFrame: decode, swap red and blue, upload, only when
// the frame changed), draws it as a 640 x 480 quad with fades (aviDrawFrame:
// the quad over black, y upward, alpha from aviFadeAlpha), keeps the window
// answering (serviceWindowEvents, never GLUT's events: no frame starts inside
// the movie), polls the pads and swaps; pad buttons 8 or 9 after 3000 ms fade
// out and end it. platform/avi times each picture by its chunk's place in the
// stream (heldFrames: the stream's chunks, empty ones included, counted by a
// walk over the chunk headers): an empty chunk holds the picture before it.
#include <cstdint>

class eAviSource;

// Opens media path + name, else local media path + name, and everything the
// playback needs, and starts the sound track. False, with a console line,
// when the file is missing or no playable movie; a stereo PCM track is fatal.
bool aviOpen(const char* name);
// The same over a source at hand (the fuzz target's bytes in memory); the
// source must outlive the open movie.
bool aviOpenSource(eAviSource& source);
// Plays the open movie to its end (true) or until pad button 8 or 9 skips it
// after the first 3 s (false); false at once when none is open (a failed
// open included). The picture
// rises from black over the first fadeSeconds and falls over the last, or
// over fadeSeconds from the skip.
bool aviPlay(float fadeSeconds);
// Releases everything; harmless when nothing is open. The sound plays on.
void aviClose();

// How the plays of open movies ended, for the program's log: their count,
// the last one's milliseconds and whether a skip ended it.
struct eAviPlayEnd {
  int32_t plays = 0;
  uint32_t ms = 0;
  bool skipped = false;
};
const eAviPlayEnd& aviLastPlay();

// One pass's steps, for the benchmark and the tests. Decodes forward to the
// frame, swaps red and blue and uploads it (nothing when it is the frame
// shown last).
void aviShowFrame(int64_t frame);
// Clears to black and draws the movie quad with the alpha through the draw context.
void aviDrawFrame(float alpha);
// The quad's alpha t ms into a movie of total ms with a fade of fade ms; a
// skip fades out toward endTime. Fade 0 never fades.
float aviFadeAlpha(uint32_t t, uint32_t fade, uint32_t total, bool skipping, uint32_t endTime);
// Milliseconds of the player's clock (the performance counter's).
uint32_t aviTimeMs();

// The open movie as the player holds it; null while closed or after a
// failed open.
struct eAviPlayback {
  int64_t frameCount = 0;
  uint32_t totalTime = 0;  // milliseconds
  float frameTime = 0;     // whole milliseconds
  int32_t width = 0;       // of the frame buffer and the texture
  int32_t height = 0;
  const uint8_t* pixels = nullptr;  // RGBA, rows bottom-up
  uint32_t texture = 0;
};
const eAviPlayback* aviPlayback();
