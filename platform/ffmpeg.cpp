/*
 * Opens the four FFmpeg libraries at run time and puts each entry point the movie decoder calls
 * into an eFfmpeg, typed as the headers declare it. ffmpeg() loads them on its first call and then
 * gives every caller the same table, or null if a library or entry point was missing.
 */
#include "platform/ffmpeg.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

// The major versions the build compiled against: their ABI is the headers'.
#define E_FFMPEG_STR(x) #x
// The major goes through E_FFMPEG_STR so its value, not the macro's name, is put in the string:
// "avutil" with major N gives "libavutil.so.N".
#define E_FFMPEG_SONAME(name, major) "lib" name ".so." E_FFMPEG_STR(major)

template <class F>
bool bind(void* library, const char* name, F& entry) {
  entry = reinterpret_cast<F>(dlsym(library, name));
  return entry != nullptr;
}

bool load(eFfmpeg& f) {
  // RTLD_NOW resolves every symbol at open, so a library with a missing dependency fails here and
  // not at its first call.
  void* util = dlopen(E_FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
  void* codec = dlopen(E_FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
  void* format = dlopen(E_FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
  void* scale = dlopen(E_FFMPEG_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
  if (!util || !codec || !format || !scale) {
    std::printf("WARNING: no movies: %s\n", dlerror());
    return false;
  }
#define E_BIND(library, name) bind(library, #name, f.name)
  // The && chain stops at the first name dlsym cannot find, so the dlerror below reports that
  // name.
  const bool bound = E_BIND(util, av_log_set_level) && E_BIND(util, av_malloc) && E_BIND(util, av_free) &&
                     E_BIND(util, av_freep) && E_BIND(codec, av_packet_alloc) && E_BIND(codec, av_packet_free) &&
                     E_BIND(codec, av_packet_unref) && E_BIND(util, av_frame_alloc) && E_BIND(util, av_frame_free) &&
                     E_BIND(util, av_frame_unref) && E_BIND(util, av_frame_move_ref) &&
                     E_BIND(format, avio_alloc_context) && E_BIND(format, avio_context_free) &&
                     E_BIND(format, avformat_alloc_context) && E_BIND(format, avformat_open_input) &&
                     E_BIND(format, avformat_close_input) && E_BIND(format, av_find_input_format) &&
                     E_BIND(format, av_read_frame) && E_BIND(codec, avcodec_find_decoder) &&
                     E_BIND(codec, avcodec_alloc_context3) && E_BIND(codec, avcodec_free_context) &&
                     E_BIND(codec, avcodec_parameters_to_context) && E_BIND(codec, avcodec_open2) &&
                     E_BIND(codec, avcodec_send_packet) && E_BIND(codec, avcodec_receive_frame) &&
                     E_BIND(scale, sws_getCachedContext) && E_BIND(scale, sws_freeContext) && E_BIND(scale, sws_scale);
#undef E_BIND
  if (!bound) std::printf("WARNING: no movies: %s\n", dlerror());
  return bound;
}

}  // namespace

const eFfmpeg* ffmpeg() {
  // Loaded once, whatever the outcome; the libraries stay for the process.
  static eFfmpeg entries;
  // A function-local static is set up once, so a failed load is not tried again and every later
  // call returns null.
  static const bool loaded = load(entries);
  return loaded ? &entries : nullptr;
}
