#pragma once
// The movie decoder: an AVI file read through the caller's reads, its first
// video stream decoded frame by frame into 32-bit pixels and its first audio
// stream handed over as the bytes it stores. Frames are counted in frame
// times from the stream's start: an empty chunk holds the picture before it
// for its frame time. Decoding only goes forward: a frame asked for again,
// or one before the last decoded, gives the last decoded picture, so a
// player driven by a clock drops frames when it is late and never seeks.
// Main thread only.
//
// Over FFmpeg (platform/ffmpeg.h, loaded with the first movie): libavformat's
// AVI demuxer only, libavcodec and libswscale, its log silenced. eAviMovie
// reads an eAviSource (readAt within size; eAviMemorySource) through a custom
// I/O context; the frame count is the stream's frame count and scale/rate its
// time base; the wave format record of the audio stream comes from its header.
// frame(index, ...) decodes on one thread up to the index, frames counted in
// display order: the pictures, as the decoder gives them, take the times of
// the chunks it took in turn, so one held back (B-frames) or given only at the
// end of the stream still shows at its own time, and a chunk that gives no
// picture holds the one before. Only the frame returned is scaled into BGRA
// with bottom-up rows; sides above kAviMaxSide (4096) are refused. readAudio is a second pass
// of its own over the file collecting the audio stream's bytes as stored.
#include <cstdint>
#include <memory>
#include <vector>

// Where the movie's bytes come from. Reads never pass the size.
class eAviSource {
 public:
  virtual ~eAviSource() = default;
  virtual int64_t size() const = 0;
  virtual void readAt(int64_t offset, void* buffer, int32_t n) = 0;
};

// Bytes in memory (not copied).
class eAviMemorySource : public eAviSource {
 public:
  eAviMemorySource(const uint8_t* data, size_t size) : _data(data), _size(int64_t(size)) {}
  int64_t size() const override { return _size; }
  void readAt(int64_t offset, void* buffer, int32_t n) override;

 private:
  const uint8_t* _data;
  int64_t _size;
};

struct eAviVideoInfo {
  int32_t width = 0;
  int32_t height = 0;
  int64_t frameCount = 0;  // the stream's length in frames, as its header says
  // Frame times the file's chunks of the stream cover: one each, an empty
  // chunk (the previous picture held) included. Below frameCount when the
  // header overstates the length or the file is cut.
  int64_t heldFrames = 0;
  // Seconds per frame as scale / rate, the stream's time base.
  int32_t scale = 0;
  int32_t rate = 0;
};

// The audio stream's wave format record.
struct eAviAudioFormat {
  uint16_t formatTag = 0;  // 1: PCM
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

// Frames whose sides pass this are refused: the decoder would allocate them.
constexpr int32_t kAviMaxSide = 4096;

class eAviMovie {
 public:
  // Reads the file's headers; isOpen() tells whether they were an AVI file.
  explicit eAviMovie(eAviSource& source);
  ~eAviMovie();
  eAviMovie(const eAviMovie&) = delete;
  eAviMovie& operator=(const eAviMovie&) = delete;

  bool isOpen() const;
  bool hasVideo() const { return _videoStream >= 0; }
  bool hasAudio() const { return _audioStream >= 0; }
  const eAviVideoInfo& video() const { return _video; }
  const eAviAudioFormat& audio() const { return _audio; }

  // Opens the video stream's decoder; false without a decoder for its codec
  // or with a size outside 1..kAviMaxSide.
  bool openDecoder();
  // Every byte of the audio stream's chunks in order, read in a pass of its
  // own over the file: the video's reading position stays where it is.
  // False when that pass cannot read the file.
  bool readAudio(std::vector<uint8_t>& bytes);
  // Decodes forward to the picture shown at frame time index (from 0) and
  // scales it into width x height BGRA pixels whose rows run bottom-up.
  // Only the frame returned is converted. Before the first picture's time
  // the first picture is given. False while no frame could be decoded; out
  // is then untouched.
  bool frame(int64_t index, uint8_t* out, int32_t width, int32_t height);
  // The frame time of the picture frame() gave last, -1 before the first.
  int64_t decodedIndex() const { return _decoded; }

 private:
  struct Demuxer;
  struct Decoder;

  bool decodeNext();

  eAviSource& _source;
  std::unique_ptr<Demuxer> _demuxer;
  std::unique_ptr<Decoder> _decoder;
  int32_t _videoStream = -1;
  int32_t _audioStream = -1;
  eAviVideoInfo _video;
  eAviAudioFormat _audio;
  int64_t _decoded = -1;
  int64_t _pending = -1;  // the frame time of a picture decoded ahead, -1 for none
  bool _ended = false;
};
