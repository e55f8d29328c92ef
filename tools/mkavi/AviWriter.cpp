/*
 * Builds AVI movies entirely in memory through FFmpeg, plus small helpers that patch their headers
 * afterwards. bytes gives the muxer custom I/O callbacks that write into a growing byte vector and
 * seek within it. It then opens a video Encoder and, unless the movie is silent, an audio Encoder,
 * and writes the header. Each picture is painted as RGB, converted to the encoder's pixel format
 * and sent, and the sound is sent up to that frame's end. Afterwards it flushes both encoders and
 * writes the trailer. trackBytes recomputes, with the same sine, the PCM bytes the file stores.
 * setVideoRate and setVideoLength locate header fields by scanning for their tags, and writeSeeds
 * combines all of these into the fuzz seeds.
 */
#include "tools/mkavi/AviWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace avi {
namespace {

// The file grows in memory; the muxer seeks back to fill in sizes.
struct Output {
  // Can point past the end after a seek; the next write grows the vector to fit.
  std::vector<uint8_t> bytes;
  int64_t position = 0;
};

// Overwrites in place and grows only past the end: at position 8 with 4 bytes into 100 bytes,
// bytes 8 to 11 change and the size stays 100. Returning size tells avio that every byte was
// taken.
int writeBytes(void* opaque, uint8_t* buffer, int size) {
  Output& out = *static_cast<Output*>(opaque);
  const size_t end = size_t(out.position) + size_t(size);
  if (out.bytes.size() < end) out.bytes.resize(end);
  std::memcpy(out.bytes.data() + out.position, buffer, size_t(size));
  out.position = int64_t(end);
  return size;
}

// AVSEEK_FORCE is masked off because a memory seek always succeeds. AVSEEK_SIZE reports the length
// without moving, and an unknown whence returns -1.
int64_t seekBytes(void* opaque, int64_t offset, int whence) {
  Output& out = *static_cast<Output*>(opaque);
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return int64_t(out.bytes.size());
    case SEEK_SET:
      out.position = offset;
      break;
    case SEEK_CUR:
      out.position += offset;
      break;
    case SEEK_END:
      out.position = int64_t(out.bytes.size()) + offset;
      break;
    default:
      return -1;
  }
  return out.position;
}

// Aborts, so callers never receive a partly built file and nothing is freed on failure.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "mkavi: %s failed\n", what);
  std::abort();
}

// FFmpeg reports errors as negative codes.
void check(int result, const char* what) {
  if (result < 0) fail(what);
}

// Packed RGB24 with 3 bytes per pixel and rows w * 3 bytes apart, matching the stride given to the
// scaler. The moving ramps wrap through uint8_t: x 200 at frame 40 gives 280, stored as 24.
void paint(const Movie& movie, int32_t frame, uint8_t* rgb) {
  const int32_t w = movie.width, h = movie.height;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = rgb + (size_t(y) * size_t(w) + size_t(x)) * 3;
      switch (movie.picture) {
        case Picture::halves:
          p[0] = y < h / 2 ? 255 : 0;
          p[1] = 0;
          p[2] = y < h / 2 ? 0 : 255;
          break;
        case Picture::shade:
          p[0] = p[1] = p[2] = shadeOf(frame);
          break;
        case Picture::moving:
          p[0] = uint8_t(x + 2 * frame);
          p[1] = uint8_t(y - frame);
          p[2] = uint8_t((x + y) / 2 + 3 * frame);
          break;
      }
    }
}

// Amplitude 8000 at 440 Hz; trackBytes and writeSound both call this, so the stored track and the
// expected bytes agree.
int16_t sine(int32_t i, int32_t rate) { return int16_t(std::lrint(8000 * std::sin(2 * M_PI * 440 * i / rate))); }

// Owns its codec context, frame and packet; the stream belongs to the format context. Set the
// context fields after construction, call open, then send.
struct Encoder {
  AVCodecContext* context = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  ~Encoder() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
  }
  Encoder(const char* name, AVFormatContext* file) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) fail(name);
    context = avcodec_alloc_context3(codec);
    stream = avformat_new_stream(file, nullptr);
    if (!context || !stream || !frame || !packet) fail("allocation");
  }
  void open() {
    check(avcodec_open2(context, context->codec, nullptr), "opening the encoder");
    check(avcodec_parameters_from_context(stream->codecpar, context), "copying the parameters");
    // Only a hint: avformat_write_header may choose another stream time base, which is why send
    // rescales each packet.
    stream->time_base = context->time_base;
  }
  // Sends a frame (null: the end) and writes what comes out.
  void send(AVFrame* input, AVFormatContext* file) {
    check(avcodec_send_frame(context, input), "encoding");
    // Drains every packet ready now and stops at EAGAIN or end of stream.
    while (avcodec_receive_packet(context, packet) == 0) {
      av_packet_rescale_ts(packet, context->time_base, stream->time_base);
      packet->stream_index = stream->index;
      check(av_interleaved_write_frame(file, packet), "writing a packet");
    }
  }
};

}  // namespace

// Little-endian samples; stereo repeats each sample in both channels.
std::vector<uint8_t> trackBytes(const Movie& movie) {
  std::vector<uint8_t> out;
  for (int32_t i = 0; i < movie.soundSamples; ++i) {
    const int16_t s = sine(i, movie.soundRate);
    switch (movie.sound) {
      case Sound::pcm16:
        out.push_back(uint8_t(s));
        out.push_back(uint8_t(uint16_t(s) >> 8));
        break;
      case Sound::stereo16:
        for (int c = 0; c < 2; ++c) {
          out.push_back(uint8_t(s));
          out.push_back(uint8_t(uint16_t(s) >> 8));
        }
        break;
      case Sound::pcm8:
        // Unsigned 8-bit with an offset of 128: s 8000 gives 31 + 128 = 159.
        out.push_back(uint8_t((s >> 8) + 128));
        break;
      case Sound::none:
      case Sound::adpcm:
        break;
    }
  }
  return out;
}

std::vector<uint8_t> bytes(const Movie& movie) {
  Output out;
  AVFormatContext* file = nullptr;
  // The format is chosen by name; no file is opened because pb is supplied below.
  check(avformat_alloc_output_context2(&file, nullptr, "avi", nullptr), "making the file");
  uint8_t* ioBuffer = static_cast<uint8_t*>(av_malloc(65536));
  // &out must outlive the context; it is freed before bytes returns.
  file->pb = avio_alloc_context(ioBuffer, 65536, 1, &out, nullptr, writeBytes, seekBytes);
  if (!file->pb) fail("the output");

  const bool cinepak = movie.codec == Codec::cinepak;
  Encoder video(cinepak ? "cinepak" : movie.codec == Codec::msmpeg4v3 ? "msmpeg4" : "mpeg4", file);
  video.context->width = movie.width;
  video.context->height = movie.height;
  // Cinepak takes RGB pictures; the others 4:2:0 colour.
  const AVPixelFormat pictureFormat = cinepak ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUV420P;
  video.context->pix_fmt = pictureFormat;
  // One time-base tick per frame time, so a picture's pts is its frame number n.
  video.context->time_base = AVRational{movie.scale, movie.rate};
  video.context->framerate = AVRational{movie.rate, movie.scale};
  // A key frame at most every 12 pictures.
  video.context->gop_size = 12;
  video.context->max_b_frames = movie.bFrames;
  // A fine fixed quantiser: flat colours come back within a few steps.
  video.context->flags |= AV_CODEC_FLAG_QSCALE;
  // Lambda for quantiser 2.
  video.context->global_quality = FF_QP2LAMBDA * 2;
  video.open();

  std::unique_ptr<Encoder> audio;
  if (movie.sound != Sound::none) {
    const bool adpcm = movie.sound == Sound::adpcm;
    audio = std::make_unique<Encoder>(adpcm                          ? "adpcm_ms"
                                      : movie.sound == Sound::pcm8 ? "pcm_u8"
                                                                   : "pcm_s16le",
                                      file);
    AVCodecContext* c = audio->context;
    c->sample_fmt = movie.sound == Sound::pcm8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    c->sample_rate = movie.soundRate;
    av_channel_layout_default(&c->ch_layout, movie.sound == Sound::stereo16 ? 2 : 1);
    // Pts counted in samples, matching f->pts = soundWritten.
    c->time_base = AVRational{1, movie.soundRate};
    audio->open();
  }
  // The muxer keeps room for a large-file index in the header unless told
  // otherwise: small movies stay small (the fuzz seeds).
  AVDictionary* options = nullptr;
  av_dict_set(&options, "reserve_index_space", "1", 0);
  check(avformat_write_header(file, &options), "writing the header");
  av_dict_free(&options);

  // Pictures through the scaler into the encoder's colour.
  std::vector<uint8_t> rgb(size_t(movie.width) * size_t(movie.height) * 3);
  // Point sampling; for Cinepak both formats are RGB24, so this only copies.
  SwsContext* toYuv = sws_getContext(movie.width, movie.height, AV_PIX_FMT_RGB24, movie.width, movie.height,
                                     pictureFormat, SWS_POINT, nullptr, nullptr, nullptr);
  AVFrame* picture = video.frame;
  picture->format = pictureFormat;
  picture->width = movie.width;
  picture->height = movie.height;
  // The buffer is allocated once and reused for each picture.
  check(av_frame_get_buffer(picture, 0), "a picture");

  const std::vector<uint8_t> track = trackBytes(movie);
  int32_t soundWritten = 0;
  // adpcm_ms fixes a frame size; the PCM encoders report 0, so they get chunks of at most 1024
  // samples.
  const int32_t frameSize = audio && audio->context->frame_size > 0 ? audio->context->frame_size : 1024;
  auto writeSound = [&](int32_t until) {
    while (audio && soundWritten < until) {
      AVFrame* f = audio->frame;
      av_frame_unref(f);
      f->format = audio->context->sample_fmt;
      f->sample_rate = movie.soundRate;
      check(av_channel_layout_copy(&f->ch_layout, &audio->context->ch_layout), "a layout");
      // Fixed-size encoders need full frames, so the last one is zero-padded past soundSamples;
      // PCM frames take only what remains.
      f->nb_samples = audio->context->frame_size > 0 ? frameSize : std::min(frameSize, until - soundWritten);
      check(av_frame_get_buffer(f, 0), "a sound frame");
      const int channels = f->ch_layout.nb_channels;
      for (int32_t i = 0; i < f->nb_samples; ++i) {
        const int32_t n = soundWritten + i;
        const int16_t s = n < movie.soundSamples ? sine(n, movie.soundRate) : 0;
        if (movie.sound == Sound::pcm8)
          f->data[0][i] = uint8_t((s >> 8) + 128);
        else
          for (int c = 0; c < channels; ++c) reinterpret_cast<int16_t*>(f->data[0])[i * channels + c] = s;
      }
      f->pts = soundWritten;
      soundWritten += f->nb_samples;
      audio->send(f, file);
    }
  };

  // Pictures only at multiples of hold: the muxer fills the frame times
  // between with empty chunks.
  for (int32_t n = 0; n < movie.frames; n += std::max(movie.hold, 1)) {
    paint(movie, n, rgb.data());
    // The encoder may still reference the previous picture's buffer; this copies it if so.
    check(av_frame_make_writable(picture), "a writable picture");
    const uint8_t* source[1] = {rgb.data()};
    const int sourceStride[1] = {movie.width * 3};
    sws_scale(toYuv, source, sourceStride, 0, movie.height, picture->data, picture->linesize);
    picture->pts = n;
    video.send(picture, file);
    // The sound up to the end of this frame, interleaved with the pictures.
    writeSound(int32_t(int64_t(n + 1) * movie.soundSamples / movie.frames));
  }
  // With a fixed frame size this may pass soundSamples, the excess being zeros.
  writeSound(movie.soundSamples);
  // A null frame flushes the encoder, including packets held back for B-frames.
  video.send(nullptr, file);
  // Held to the end: an empty chunk at the last frame time, the muxer
  // filling those before it.
  if (movie.frames > 0 && (movie.frames - 1) % std::max(movie.hold, 1) != 0) {
    AVPacket* empty = video.packet;
    // The reused packet is left without data, making a zero-size chunk.
    av_packet_unref(empty);
    empty->stream_index = video.stream->index;
    empty->pts = empty->dts = movie.frames - 1;
    av_packet_rescale_ts(empty, video.context->time_base, video.stream->time_base);
    check(av_interleaved_write_frame(file, empty), "writing an empty chunk");
  }
  if (audio) audio->send(nullptr, file);
  // The muxer seeks back through seekBytes to fill in sizes.
  check(av_write_trailer(file), "writing the index");

  sws_freeContext(toYuv);
  av_freep(&file->pb->buffer);
  avio_context_free(&file->pb);
  audio.reset();
  avformat_free_context(file);
  // Returns a copy of the collected bytes.
  return out.bytes;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return bool(file);
}

namespace {

// Little-endian with no bounds check: at + 4 must lie within the file.
void putWord(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  for (size_t b = 0; b < 4; ++b) file[at + b] = uint8_t(value >> (8 * b));
}

// Where the video stream header's "strh" starts, or the file's size. It
// holds its size, then the stream type, handler, flags, priority and
// language, initial frames, scale, rate, start and length.
size_t videoStreamHeader(const std::vector<uint8_t>& file) {
  // Offsets from the tag: size 4, type 8, handler 12, flags 16, priority 20, language 22, initial
  // frames 24, scale 28, rate 32, start 36, length 40, ending at 44.
  for (size_t i = 0; i + 44 <= file.size(); ++i)
    if (std::memcmp(&file[i], "strh", 4) == 0 && std::memcmp(&file[i + 8], "vids", 4) == 0) return i;
  return file.size();
}

}  // namespace

bool setVideoRate(std::vector<uint8_t>& file, uint32_t scale, uint32_t rate) {
  const size_t at = videoStreamHeader(file);
  if (at == file.size()) return false;
  putWord(file, at + 28, scale);
  putWord(file, at + 32, rate);
  return true;
}

bool setVideoLength(std::vector<uint8_t>& file, uint32_t frames) {
  const size_t at = videoStreamHeader(file);
  // "avih", its size, then the frame time, data rate, padding, flags and
  // the total frames.
  const std::string text(file.begin(), file.end());
  const size_t main = text.find("avih");
  if (at == file.size() || main == std::string::npos || main + 32 > file.size()) return false;
  putWord(file, at + 40, frames);
  putWord(file, main + 24, frames);
  return true;
}

bool writeSeeds(const std::string& folder) {
  struct Seed {
    const char* name;
    Sound sound;
    int32_t scale;
  };
  const Seed seeds[] = {
      {"halves-silent", Sound::none, 1}, {"halves-pcm16", Sound::pcm16, 1},   {"halves-pcm8", Sound::pcm8, 1},
      {"halves-stereo", Sound::stereo16, 1}, {"halves-adpcm", Sound::adpcm, 1}, {"ntsc-rate", Sound::none, 1001},
  };
  for (const Seed& s : seeds) {
    Movie movie;
    movie.width = 16;
    movie.height = 16;
    movie.frames = 3;
    movie.scale = s.scale;
    // Scale 1 gives 25 frames a second; scale 1001 gives 30000 / 1001, about 29.97.
    movie.rate = s.scale == 1 ? 25 : 30000;
    movie.sound = s.sound;
    movie.soundRate = 8000;
    // 30 ms of sound at 8000 Hz.
    movie.soundSamples = 240;
    if (!writeFile(folder + "/" + s.name, bytes(movie))) return false;
  }
  // Movies the player refuses: no frames, and frames shorter than 1 ms.
  Movie empty;
  empty.width = empty.height = 16;
  // No frame runs the picture loop, and no empty chunk follows.
  empty.frames = 0;
  Movie fast = empty;
  fast.frames = 3;
  // Encoded at 25 frames a second, then rewritten to 1 / 100000 s, that is 10 µs per frame.
  std::vector<uint8_t> fastBytes = bytes(fast);
  // Pictures held over empty chunks, under a header that overstates the length.
  Movie held = empty;
  held.frames = 7;
  held.hold = 3;
  held.picture = Picture::shade;
  // Pictures at frames 0, 3 and 6 in greys 20, 44 and 68.
  std::vector<uint8_t> heldBytes = bytes(held);
  // Stops at the first failed step, including a missing stream header.
  return writeFile(folder + "/no-frames", bytes(empty)) && setVideoRate(fastBytes, 1, 100000) &&
         writeFile(folder + "/fast-rate", fastBytes) && setVideoLength(heldBytes, 65535) &&
         writeFile(folder + "/held-long", heldBytes);
}

}  // namespace avi
