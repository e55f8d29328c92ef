#pragma once
// The project's test movies (tools/mkavi, library aviwriter): AVI files made
// with FFmpeg's own encoders, in memory: video (MPEG-4 unless codec says) of flat shapes, which the
// encoder keeps nearly exactly, so tests can read colours back; a sound track
// of 16-bit or 8-bit mono PCM, 16-bit stereo PCM or Microsoft (MS) ADPCM
// (trackBytes the PCM stored); hold: pictures held over empty chunks.
// setVideoRate and setVideoLength rewrite the headers' rate and length. mkavi
// OUT.avi [SECONDS] (640 x 480, 25 fps, 16-bit sound), mkavi --seeds DIR.
// fuzz/avi_fuzz (aviOpenSource over the bytes, three frames; no GL context and
// no sound device) with fuzz/dict/avi.dict, seeds in fuzz/corpus/avi/, replayed
// by AviCorpusReplay. bench/avi_bench: the player's path (decode, scale, swap,
// upload) in frames per second beside FFmpeg's own decode loop over the same
// movie (a floor), agreed when the last frames match byte for byte.
#include <cstdint>
#include <string>
#include <vector>

namespace avi {

enum class Picture {
  halves,  // the top half red, the bottom half blue
  shade,   // one grey over the whole frame: 20 + 8 x (frame mod 28)
  moving,  // colour ramps that move with the frame (benchmark content)
};

enum class Sound { none, pcm16, pcm8, stereo16, adpcm };

// The picture coding: MPEG-4 video, MS MPEG-4 v3 (as DivX 3 stores it) or
// Cinepak.
enum class Codec { mpeg4, msmpeg4v3, cinepak };

struct Movie {
  int32_t width = 64;  // even sides: the encoder stores 4:2:0 colour
  int32_t height = 48;
  int32_t frames = 25;  // frame times the file covers
  // Each picture is stored once and held for this many frame times: the
  // chunks between are empty, as in files that repeat a frame. The last
  // picture is the one at the last frame time a multiple of hold.
  int32_t hold = 1;
  // Seconds per frame as scale / rate.
  int32_t scale = 1;
  int32_t rate = 25;
  // B-frames the encoder may put between two reference pictures, stored
  // after the later one: the decoder then gives each picture a chunk late.
  int32_t bFrames = 0;
  Codec codec = Codec::mpeg4;
  Picture picture = Picture::halves;
  Sound sound = Sound::none;
  int32_t soundRate = 22050;
  int32_t soundSamples = 4410;  // per channel
};

// The whole file.
std::vector<uint8_t> bytes(const Movie& movie);
// The bytes a PCM sound track of the movie stores (a sine at 440 Hz),
// empty for none and ADPCM.
std::vector<uint8_t> trackBytes(const Movie& movie);
// The grey of a shade movie's frame.
inline uint8_t shadeOf(int32_t frame) { return uint8_t(20 + 8 * (frame % 28)); }
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Rewrites the video stream header's scale and rate (seconds per frame as
// scale / rate) in a written file: rates the encoder refuses, as a damaged
// or hostile file may hold them. False without a video stream header.
bool setVideoRate(std::vector<uint8_t>& file, uint32_t scale, uint32_t rate);
// Rewrites the length in frames that the video stream header and the main
// header claim, as a damaged file may overstate it. False without them.
bool setVideoLength(std::vector<uint8_t>& file, uint32_t frames);

// The fuzz target's seeds: small movies of every sound kind ("halves-pcm16",
// ...), a rate whose scale is not 1, two movies the player refuses and one
// of held pictures whose header overstates its length.
bool writeSeeds(const std::string& folder);

}  // namespace avi
