// avi_bench: the demo movie's frames through the player's path (decode,
// scale to the 512 x 512 frame buffer, red-blue swap, glTexSubImage2D), in
// frames per second, beside FFmpeg's own decode loop over the same file (a
// floor: decoding alone, no scaling, swap or upload), measured in the same
// run under Xvfb. The movie is 640 x 480 MPEG-4 from the project's writer.
// The answer compared: the last frame in the player's buffer equals FFmpeg's
// last decoded frame put through the same scaling.
// Argument: seconds of movie at 25 frames a second (default 10).
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "bench_report.h"
#include "bench_timing.h"
#include "bench_window.h"
#include "hud/AviPlayer.h"
#include "platform/avi.h"
#include "tools/mkavi/AviWriter.h"

namespace {

struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  int64_t position = 0;
};

int readMemory(void* opaque, uint8_t* buffer, int size) {
  MemoryReader& r = *static_cast<MemoryReader*>(opaque);
  const int64_t left = int64_t(r.bytes->size()) - r.position;
  if (left <= 0) return AVERROR_EOF;
  const int n = int(left < size ? left : size);
  std::memcpy(buffer, r.bytes->data() + r.position, size_t(n));
  r.position += n;
  return n;
}

int64_t seekMemory(void* opaque, int64_t offset, int whence) {
  MemoryReader& r = *static_cast<MemoryReader*>(opaque);
  if (whence == AVSEEK_SIZE) return int64_t(r.bytes->size());
  if (whence == SEEK_CUR) offset += r.position;
  if (whence == SEEK_END) offset += int64_t(r.bytes->size());
  r.position = offset;
  return offset;
}

// FFmpeg's plain loop: every packet of the video stream decoded, one thread
// as the player's decoder runs. Returns the frames decoded; the last stays in `last`.
int decodeAll(const std::vector<uint8_t>& bytes, AVFrame* last) {
  MemoryReader reader{&bytes};
  AVIOContext* io =
      avio_alloc_context(static_cast<uint8_t*>(av_malloc(65536)), 65536, 0, &reader, readMemory, nullptr, seekMemory);
  AVFormatContext* format = avformat_alloc_context();
  format->pb = io;
  int frames = 0;
  if (avformat_open_input(&format, nullptr, av_find_input_format("avi"), nullptr) == 0) {
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
      while (avcodec_receive_frame(context, frame) == 0) {
        ++frames;
        av_frame_unref(last);
        av_frame_move_ref(last, frame);
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream) {
        avcodec_send_packet(context, packet);
        drain();
      }
      av_packet_unref(packet);
    }
    avcodec_send_packet(context, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
  } else {
    avformat_free_context(format);
  }
  av_freep(&io->buffer);
  avio_context_free(&io);
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = sizeArgument(argc, argv, 1, 10, "[seconds]");
  avi::Movie spec;
  spec.width = 640;
  spec.height = 480;
  spec.frames = 25 * seconds;
  spec.picture = avi::Picture::moving;
  const std::vector<uint8_t> movie = avi::bytes(spec);
  openBenchWindow("avi_bench", 640, 480);

  // The player's path, frame after frame as a player that is never late.
  eAviMemorySource source(movie.data(), movie.size());
  std::vector<uint8_t> ours;
  const double player = bestOf(3, [&] {
    if (!aviOpenSource(source)) return;
    for (int64_t f = 0; f < spec.frames; ++f) aviShowFrame(f);
    glFinish();
    const eAviPlayback* playback = aviPlayback();
    ours.assign(playback->pixels, playback->pixels + size_t(playback->width) * size_t(playback->height) * 4);
    aviClose();
  });

  AVFrame* last = av_frame_alloc();
  int decoded = 0;
  const double plain = bestOf(3, [&] { decoded = decodeAll(movie, last); });

  // FFmpeg's last frame through the player's scaling: BGRA rows bottom-up,
  // then red and blue swapped.
  std::vector<uint8_t> theirs(ours.size());
  const int side = 512;
  SwsContext* scaler = sws_getContext(last->width, last->height, AVPixelFormat(last->format), side, side,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  uint8_t* rows[4] = {theirs.data() + size_t(side - 1) * side * 4, nullptr, nullptr, nullptr};
  const int strides[4] = {-side * 4, 0, 0, 0};
  if (theirs.size() == size_t(side) * side * 4) sws_scale(scaler, last->data, last->linesize, 0, last->height, rows, strides);
  for (size_t i = 0; i < theirs.size(); i += 4) std::swap(theirs[i], theirs[i + 2]);
  sws_freeContext(scaler);
  av_frame_free(&last);
  const bool agreed = decoded == spec.frames && !ours.empty() && ours == theirs;

  BenchReport report(BenchReport::kFloor, "FFmpeg's own decode loop over the same file (decoding alone)");
  std::printf("movie: 640 x 480 MPEG-4, %d frames (%.1f MB); texture %d x %d\n", spec.frames,
              double(movie.size()) / (1 << 20), side, side);
  report.rate("decode, scale, swap, upload", "frames/s", spec.frames / player, decoded / plain, agreed);
  return report.exitCode();
}
