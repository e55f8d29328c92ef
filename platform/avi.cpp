#include "platform/avi.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/ffmpeg.h"

// The reading position of one pass over the source (a field of the
// movie's demuxer, so outside the anonymous namespace).
struct eAviCursor {
  eAviSource* source;
  int64_t position = 0;
};

namespace {

constexpr int kIoBufferSize = 65536;
// The most pictures a decoder holds back (FFmpeg's own bound).
constexpr int kMaxDelay = 16;

// FFmpeg's entry points, once a demuxer has found them loaded.
const eFfmpeg& lib() { return *ffmpeg(); }

int readSource(void* opaque, uint8_t* buffer, int size) {
  eAviCursor& cursor = *static_cast<eAviCursor*>(opaque);
  const int64_t left = cursor.source->size() - cursor.position;
  if (left <= 0 || size <= 0) return AVERROR_EOF;
  const int32_t n = int32_t(left < size ? left : size);
  cursor.source->readAt(cursor.position, buffer, n);
  cursor.position += n;
  return n;
}

int64_t seekSource(void* opaque, int64_t offset, int whence) {
  eAviCursor& cursor = *static_cast<eAviCursor*>(opaque);
  const int64_t size = cursor.source->size();
  int64_t to;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return size;
    case SEEK_SET:
      to = offset;
      break;
    case SEEK_CUR:
      to = cursor.position + offset;
      break;
    case SEEK_END:
      to = size + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  // Past the end is allowed, as with a file: reads there find its end. A cut
  // file's headers point past it.
  if (to < 0) return AVERROR(EINVAL);
  cursor.position = to;
  return to;
}

// Chunks of the video stream numbered stream ("NNdc", "NNdb"), empty ones
// included, counted in one walk over the chunk headers: into the RIFF and
// AVIX parts and their "movi" and "rec " lists, over everything else. The
// demuxer hands over no empty chunk, so its packets cannot count them. The
// walk goes forward only and ends at the file's end, whatever the sizes say.
int64_t countVideoChunks(eAviSource& source, int32_t stream) {
  const char digits[2] = {char('0' + stream / 10 % 10), char('0' + stream % 10)};
  const int64_t size = source.size();
  int64_t count = 0;
  // An empty chunk is 8 bytes, with no list type to read after it.
  for (int64_t at = 0; at + 8 <= size;) {
    uint8_t header[12] = {};
    source.readAt(at, header, int32_t(size - at < 12 ? size - at : 12));
    const uint32_t length = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 |
                            uint32_t(header[7]) << 24;
    const bool riff = std::memcmp(header, "RIFF", 4) == 0;
    const bool list = std::memcmp(header, "LIST", 4) == 0;
    if ((riff && (std::memcmp(header + 8, "AVI ", 4) == 0 || std::memcmp(header + 8, "AVIX", 4) == 0)) ||
        (list && (std::memcmp(header + 8, "movi", 4) == 0 || std::memcmp(header + 8, "rec ", 4) == 0))) {
      at += 12;
      continue;
    }
    if (header[0] == digits[0] && header[1] == digits[1] && header[2] == 'd' && (header[3] == 'c' || header[3] == 'b'))
      ++count;
    at += 8 + int64_t(length) + (length & 1);
  }
  return count;
}

}  // namespace

void eAviMemorySource::readAt(int64_t offset, void* buffer, int32_t n) { std::memcpy(buffer, _data + offset, size_t(n)); }

// One pass over the file: the AVI demuxer reading through the source.
struct eAviMovie::Demuxer {
  eAviCursor cursor;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVPacket* packet = nullptr;

  // Without FFmpeg's libraries nothing opens.
  explicit Demuxer(eAviSource& source) : cursor{&source} {
    if (!ffmpeg()) return;
    packet = lib().av_packet_alloc();
    // Damaged data is the player's to report, in its own words; the
    // decoder's notes on it would flood the console.
    static const bool quiet = (lib().av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    uint8_t* buffer = static_cast<uint8_t*>(lib().av_malloc(kIoBufferSize));
    if (!buffer || !packet) {
      lib().av_free(buffer);
      return;
    }
    io = lib().avio_alloc_context(buffer, kIoBufferSize, 0, &cursor, readSource, nullptr, seekSource);
    if (!io) {
      lib().av_free(buffer);
      return;
    }
    format = lib().avformat_alloc_context();
    if (!format) return;
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Only the AVI demuxer: other containers are no movie of ours.
    if (lib().avformat_open_input(&format, nullptr, lib().av_find_input_format("avi"), nullptr) < 0) format = nullptr;
  }
  ~Demuxer() {
    if (!ffmpeg()) return;
    lib().avformat_close_input(&format);
    if (io) {
      lib().av_freep(&io->buffer);
      lib().avio_context_free(&io);
    }
    lib().av_packet_free(&packet);
  }
  Demuxer(const Demuxer&) = delete;
  Demuxer& operator=(const Demuxer&) = delete;
};

struct eAviMovie::Decoder {
  AVCodecContext* codec = nullptr;
  AVFrame* incoming = lib().av_frame_alloc();
  AVFrame* last = lib().av_frame_alloc();  // the last decoded frame, kept
  SwsContext* scaler = nullptr;
  bool flushed = false;
  // The times of the chunks sent and not yet given to a picture, in the
  // order sent (the demuxer's times only grow).
  std::deque<int64_t> times;
  int64_t lastTime = -1;

  ~Decoder() {
    lib().sws_freeContext(scaler);
    lib().av_frame_free(&last);
    lib().av_frame_free(&incoming);
    lib().avcodec_free_context(&codec);
  }
};

eAviMovie::eAviMovie(eAviSource& source) : _source(source), _demuxer(std::make_unique<Demuxer>(source)) {
  if (!_demuxer->format) return;
  for (unsigned i = 0; i < _demuxer->format->nb_streams; ++i) {
    const AVStream* stream = _demuxer->format->streams[i];
    const AVCodecParameters* p = stream->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && _videoStream < 0) {
      _videoStream = int32_t(i);
      _video.width = p->width;
      _video.height = p->height;
      _video.frameCount = stream->nb_frames;
      _video.heldFrames = countVideoChunks(source, stream->id >= 0 && stream->id < 100 ? stream->id : int32_t(i));
      _video.scale = stream->time_base.num;
      _video.rate = stream->time_base.den;
    } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && _audioStream < 0) {
      _audioStream = int32_t(i);
      _audio.formatTag = uint16_t(p->codec_tag);
      _audio.channels = uint16_t(p->ch_layout.nb_channels);
      _audio.samplesPerSec = uint32_t(p->sample_rate);
      _audio.avgBytesPerSec = uint32_t(p->bit_rate / 8);
      _audio.blockAlign = uint16_t(p->block_align);
      _audio.bitsPerSample = uint16_t(p->bits_per_coded_sample);
    }
  }
}

eAviMovie::~eAviMovie() = default;

bool eAviMovie::isOpen() const { return _demuxer->format != nullptr; }

bool eAviMovie::openDecoder() {
  if (!hasVideo() || _decoder) return bool(_decoder);
  if (_video.width < 1 || _video.height < 1 || _video.width > kAviMaxSide || _video.height > kAviMaxSide)
    return false;
  const AVCodecParameters* p = _demuxer->format->streams[_videoStream]->codecpar;
  const AVCodec* codec = lib().avcodec_find_decoder(p->codec_id);
  if (!codec) return false;
  auto decoder = std::make_unique<Decoder>();
  decoder->codec = lib().avcodec_alloc_context3(codec);
  if (!decoder->codec || !decoder->incoming || !decoder->last) return false;
  if (lib().avcodec_parameters_to_context(decoder->codec, p) < 0) return false;
  // One thread: frames come out as soon as their packet is in, and the
  // decoder's own frame size check covers the sides refused above.
  decoder->codec->thread_count = 1;
  decoder->codec->max_pixels = int64_t(kAviMaxSide) * kAviMaxSide;
  if (lib().avcodec_open2(decoder->codec, codec, nullptr) < 0) return false;
  _decoder = std::move(decoder);
  return true;
}

bool eAviMovie::readAudio(std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!hasAudio()) return true;
  Demuxer pass(_source);
  if (!pass.format) return false;
  while (lib().av_read_frame(pass.format, pass.packet) >= 0) {
    if (pass.packet->stream_index == _audioStream)
      bytes.insert(bytes.end(), pass.packet->data, pass.packet->data + pass.packet->size);
    lib().av_packet_unref(pass.packet);
  }
  return true;
}

bool eAviMovie::decodeNext() {
  if (_ended) return false;
  Decoder& d = *_decoder;
  for (;;) {
    const int received = lib().avcodec_receive_frame(d.codec, d.incoming);
    if (received == 0) {
      // Pictures come out in showing order, a decoder with a delay giving
      // each one with a later chunk, and the last ones at the flush with no
      // time: a picture takes the earliest time among the chunks the decoder
      // took. The picture a chunk pushes out is from it or one of the delay
      // chunks before it; an earlier chunk's time is one that gave no
      // picture (one marked not coded), the picture before it held over it.
      if (!d.flushed) {
        const size_t delay = size_t(std::clamp(d.codec->has_b_frames, 0, kMaxDelay));
        while (d.times.size() > delay + 1) d.times.pop_front();
      }
      int64_t t = _decoded + 1;
      if (!d.times.empty()) {
        t = std::max(t, d.times.front());
        d.times.pop_front();
      }
      _pending = t;
      return true;
    }
    if (received != AVERROR(EAGAIN)) {
      // The end of the stream, or a decoder that cannot go on.
      _ended = true;
      return false;
    }
    if (lib().av_read_frame(_demuxer->format, _demuxer->packet) < 0) {
      // The file ends: the frames the decoder still holds come out.
      if (d.flushed) {
        _ended = true;
        return false;
      }
      d.flushed = true;
      lib().avcodec_send_packet(d.codec, nullptr);
      continue;
    }
    // A damaged packet is skipped; the decoder goes on with the next, and
    // the picture before it is held over its time.
    const AVPacket* packet = _demuxer->packet;
    if (packet->stream_index == _videoStream && lib().avcodec_send_packet(d.codec, packet) == 0) {
      d.lastTime = packet->dts != AV_NOPTS_VALUE ? packet->dts : d.lastTime + (d.lastTime < INT64_MAX);
      d.times.push_back(d.lastTime);
      // No decoder holds more: the earliest is a chunk that gave no picture.
      if (d.times.size() > kMaxDelay + 1) d.times.pop_front();
    }
    lib().av_packet_unref(_demuxer->packet);
  }
}

bool eAviMovie::frame(int64_t index, uint8_t* out, int32_t width, int32_t height) {
  if (!_decoder) return false;
  Decoder& d = *_decoder;
  // A picture decoded ahead waits in incoming until its time comes.
  while (_decoded < index && (_pending >= 0 || decodeNext())) {
    if (_pending > index && _decoded >= 0) break;
    lib().av_frame_unref(d.last);
    lib().av_frame_move_ref(d.last, d.incoming);
    _decoded = _pending;
    _pending = -1;
  }
  if (_decoded < 0) return false;
  const AVFrame* f = d.last;
  d.scaler = lib().sws_getCachedContext(d.scaler, f->width, f->height, AVPixelFormat(f->format), width, height,
                                  AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!d.scaler) return false;
  // The frame's rows come top-down; the buffer's run bottom-up, as the
  // player's texture is drawn with y upward: written from the last row back.
  uint8_t* rows[4] = {out + size_t(height - 1) * size_t(width) * 4, nullptr, nullptr, nullptr};
  const int strides[4] = {-width * 4, 0, 0, 0};
  lib().sws_scale(d.scaler, f->data, f->linesize, 0, f->height, rows, strides);
  return true;
}
