#include "hud/AviPlayer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "app/GlutShell.h"
#include "app/Pad.h"
#include "app/WindowServices.h"
#include "audio/Emitter.h"
#include "audio/SoundDevice.h"
#include "audio/Voice.h"
#include "core/error.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/io/RawFile.h"
#include "core/lang/Exception.h"
#include "platform/avi.h"
#include "platform/timer.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/ScreenRect.h"
#include "scene/Scene.h"
#include "scene/actions.h"

namespace {

// The frame buffer's sides before the texture size limit lowers them.
constexpr int32_t kFrameBufferSide = 512;
// Skipping is refused for the first 3 s of a movie.
constexpr uint32_t kSkipAfter = 3000;

// A movie file read through the file layer's raw calls.
class eAviFileSource : public eAviSource {
 public:
  explicit eAviFileSource(int handle) : _handle(handle), _size(rawFileSize(handle)) {}
  ~eAviFileSource() override { rawCloseFile(_handle); }
  eAviFileSource(const eAviFileSource&) = delete;
  eAviFileSource& operator=(const eAviFileSource&) = delete;
  int64_t size() const override { return _size; }
  void readAt(int64_t offset, void* buffer, int32_t n) override {
    seekFile(_handle, uint32_t(offset));
    readFile(_handle, buffer, n);
  }

 private:
  int _handle;
  int64_t _size;
};

// The one open movie.
struct eAviState {
  bool started = false;  // aviOpen ran since the last aviClose
  bool ready = false;    // and opened everything: the movie can play
  std::unique_ptr<eAviFileSource> file;
  std::unique_ptr<eAviMovie> movie;
  std::vector<uint8_t> frameBuffer;
  eRef<eMaterial> material;
  eAviPlayback playback;
  int64_t shownFrame = -1;
  bool sfxVolumeTaken = false;
  float sfxVolumeBefore = 1;
};
eAviState avi;

int openMovieFile(const eString& path) {
  try {
    return eFS::openRaw(path.c_str(), false);
  } catch (const eFileNotFoundException&) {
    return -1;
  }
}

void createFrameBuffer() {
  GLint maxSize = kFrameBufferSide;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  const int32_t side = maxSize < kFrameBufferSide ? int32_t(maxSize) : kFrameBufferSide;
  avi.playback.width = avi.playback.height = side;
  avi.frameBuffer.assign(size_t(side) * size_t(side) * 4, 0);
  avi.playback.pixels = avi.frameBuffer.data();
}

void createTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, avi.playback.width, avi.playback.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               avi.frameBuffer.data());
  avi.playback.texture = name;
  // The draw context's idea of the bound texture is stale now.
  if (theDrawContext) theDrawContext->invalidateTexture();
  // Drawn over black without texture maps of its own: the quad's alpha is the fade.
  avi.material = new eMaterial(nullptr);
  avi.material->_flags = eMaterial::TWO_SIDED | (eMaterial::TM_BLEND << 1);
}

// In every pixel the first and the third byte change places: BGRA to RGBA.
void swapRedBlue() {
  uint8_t* p = avi.frameBuffer.data();
  for (size_t i = 0, n = avi.frameBuffer.size(); i < n; i += 4) std::swap(p[i], p[i + 2]);
}

void uploadFrame() {
  glBindTexture(GL_TEXTURE_2D, avi.playback.texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, avi.playback.width, avi.playback.height, GL_RGBA, GL_UNSIGNED_BYTE,
                  avi.frameBuffer.data());
  if (theDrawContext) theDrawContext->invalidateTexture();
}

// The sound track, whole, as one sample on the scene's ambient emitter.
// False when its format record is unusable or it cannot be read.
bool startSound() {
  const eAviAudioFormat& format = avi.movie->audio();
  // Nothing a wave format could describe: no block size, rate or channels.
  if (format.blockAlign == 0 || format.channels == 0 || format.samplesPerSec == 0) {
    std::cout << "AVIStreamReadFormat failed" << std::endl;
    return false;
  }
  if (format.formatTag != WAVE_FORMAT_PCM) {
    std::cout << "Not supported audio compresion format in avi file !" << std::endl;
    return true;
  }
  errno = 0;
  if (format.channels > 1) E_FATAL("Audio in stereo mode not supported in avi player");
  std::vector<uint8_t> soundData;
  if (!avi.movie->readAudio(soundData)) {
    aviClose();
    std::cout << "Avi stream read2 failed" << std::endl;
    return false;
  }
  // Whole blocks only; the sample takes the bytes read, whatever the sample size.
  soundData.resize(soundData.size() / format.blockAlign * format.blockAlign);
  if (soundData.empty()) {
    // A track without data plays silent: the device refuses empty buffers.
    return true;
  }
  avi.sfxVolumeBefore = sfxMasterVolume;
  avi.sfxVolumeTaken = true;
  sfxMasterVolume = 1.0f;
  eWaveFormat wave;
  wave.formatTag = format.formatTag;
  wave.channels = format.channels;
  wave.samplesPerSec = format.samplesPerSec;
  wave.avgBytesPerSec = format.avgBytesPerSec;
  wave.blockAlign = format.blockAlign;
  wave.bitsPerSample = format.bitsPerSample;
  // Copied into the sample; null before the sound device is initialised
  // (in sound-off mode made, and never heard).
  eSample* sample = eAudio::createIndirectSample(soundData.data(), wave, uint32_t(soundData.size()));
  if (!sample || !eScene::getCurrent()) return true;
  if (eSndEmiter* emitter = eKindCast<eSndEmiter>(getSceneAmbientSoundEmitter(eScene::getCurrent()))) {
    emitter->play(sample, 1, 1, 0);
    // Updated at once, so that the sound starts now and not with the next frame.
    emitter->update(nullptr, 1, 1, nullptr, false);
  }
  return true;
}

}  // namespace

uint32_t aviTimeMs() { return uint32_t(getTime() / (kCounterFrequency / 1000)); }

namespace {

// Opens the file at path as a movie; false when it is missing or no AVI file.
bool openMovieAt(const eString& path) {
  const int handle = openMovieFile(path);
  if (handle < 0) return false;
  avi.file = std::make_unique<eAviFileSource>(handle);
  avi.movie = std::make_unique<eAviMovie>(*avi.file);
  if (avi.movie->isOpen()) return true;
  avi.movie.reset();
  avi.file.reset();
  return false;
}

// The rest of the opening once the file's headers are read.
bool openStreams() {
  eAviMovie& movie = *avi.movie;
  if (!movie.hasVideo()) return false;
  const eAviVideoInfo& video = movie.video();
  if (video.scale != 1) std::cout << "AVI Warrning:   aviVideoInfo.dwScale = " << video.scale << std::endl;
  if (!movie.openDecoder()) {
    std::cout << "Failed To Open The AVI Frame" << std::endl;
    return false;
  }
  createFrameBuffer();
  if (avi.playback.width < 1) {
    std::cout << "Failed To Create Texture Buffer" << std::endl;
    return false;
  }
  createTexture();
  // The movie ends after the last frame the file holds, whatever length its
  // header claims. The length in whole milliseconds, then the frame time as
  // their integer quotient: a 30 fps movie gets 33 ms and runs 1 % fast.
  const int64_t frames = std::min(video.frameCount, video.heldFrames);
  const __int128 total =
      video.rate > 0 && video.scale > 0 && frames > 0 ? __int128(frames) * video.scale * 1000 / video.rate : 0;
  const int64_t frameTime = total > 0 ? int64_t(total / frames) : 0;
  if (frameTime <= 0 || total > INT32_MAX) {
    // No frames, a frame time below 1 ms (the frame index would divide by
    // it) or a length past the clock's range.
    std::cout << "AVI File: cannot play " << frames << " frames in " << int64_t(total) << " ms" << std::endl;
    return false;
  }
  avi.playback.frameCount = frames;
  avi.playback.totalTime = uint32_t(total);
  avi.playback.frameTime = float(frameTime);
  if (movie.hasAudio() && !startSound()) return false;
  avi.ready = true;
  return true;
}

}  // namespace

bool aviOpen(const char* name) {
  aviClose();
  avi.started = true;
  eString path = getMediaPath() + name;
  std::cout << "AVI File: " << path.c_str() << std::endl;
  if (!openMovieAt(path)) {
    path = getLocalMediaPath() + name;
    if (!openMovieAt(path)) {
      aviClose();
      std::cout << "Cannot open avi file " << path.c_str() << std::endl;
      return false;
    }
  }
  return openStreams();
}

bool aviOpenSource(eAviSource& source) {
  aviClose();
  avi.started = true;
  avi.movie = std::make_unique<eAviMovie>(source);
  return avi.movie->isOpen() && openStreams();
}

void aviClose() {
  if (!avi.started) return;
  if (avi.playback.texture) {
    const GLuint name = avi.playback.texture;
    glDeleteTextures(1, &name);
    if (theDrawContext) theDrawContext->invalidateTexture();
  }
  if (avi.sfxVolumeTaken) sfxMasterVolume = avi.sfxVolumeBefore;
  // The movie reads from the file: it goes first.
  avi.movie.reset();
  avi.file.reset();
  avi = eAviState{};
}

const eAviPlayback* aviPlayback() { return avi.ready ? &avi.playback : nullptr; }

float aviFadeAlpha(uint32_t t, uint32_t fade, uint32_t total, bool skipping, uint32_t endTime) {
  if (fade == 0) return 1;
  const double f = fade;
  double alpha = 1;
  if (skipping) {
    alpha = (double(endTime) - t) / f;
  } else {
    if (t < fade) alpha = t / f;
    if (int64_t(t) > int64_t(total) - fade) alpha = (double(total) - t) / f;
  }
  return float(alpha < 0 ? 0 : alpha > 1 ? 1 : alpha);
}

void aviShowFrame(int64_t frame) {
  if (!avi.ready || frame == avi.shownFrame) return;
  avi.shownFrame = frame;
  if (!avi.movie->frame(frame, avi.frameBuffer.data(), avi.playback.width, avi.playback.height)) return;
  swapRedBlue();
  uploadFrame();
}

void aviDrawFrame(float alpha) {
  if (!avi.ready) return;
  glClearColor(0, 0, 0, 1);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  eDrawContext& context = *theDrawContext;
  // y upward, as the frame buffer's rows run.
  context.beginOrtho2D(0, 640, 0, 480);
  context.setMaterial(avi.material.get(), 0);
  // The material has no map: texturing goes on and off around the quad
  // behind the context's back, which keeps its record of it right.
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, avi.playback.texture);
  drawColoredScreenQuad(0, 0, 640, 480, 1, 1, 1, alpha);
  glDisable(GL_TEXTURE_2D);
  context.invalidateTexture();
  context.endOrtho2D();
}

namespace {
eAviPlayEnd lastPlay;

bool playEnded(uint32_t t, bool played) {
  ++lastPlay.plays;
  lastPlay.ms = t;
  lastPlay.skipped = !played;
  return played;
}
}  // namespace

const eAviPlayEnd& aviLastPlay() { return lastPlay; }

bool aviPlay(float fadeSeconds) {
  if (!aviPlayback()) return false;
  const eAviPlayback& movie = avi.playback;
  const uint32_t start = aviTimeMs();
  const uint32_t fade = fadeSeconds > 0 ? uint32_t(std::fmin(fadeSeconds * 1000.0, 1e9)) : 0;
  bool skipping = false;
  uint32_t endTime = movie.totalTime;
  for (;;) {
    const uint32_t t = aviTimeMs() - start;
    const int64_t frame = int64_t(float(t) / movie.frameTime);
    if (frame >= movie.frameCount) return playEnded(t, true);
    if (skipping && t > endTime) return playEnded(t, false);
    const float alpha = aviFadeAlpha(t, fade, movie.totalTime, skipping, endTime);
    aviShowFrame(frame);
    aviDrawFrame(alpha);
    // The window's own events only: GLUT's would start a frame inside this one.
    serviceWindowEvents();
    pollInputDevices();
    swapBuffers();
    if (t > kSkipAfter && !skipping) {
      skipping = isPadButtonDown(8) || isPadButtonDown(9);
      if (skipping) endTime = t + fade;
    }
  }
}
