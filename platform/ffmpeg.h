#pragma once
// FFmpeg's demuxer, decoders and scaler, loaded when the first movie opens.
// Linked, the libraries and the hundred or so codec libraries under them were
// loaded and relocated at every start of every program that holds the movie
// decoder, played or not (about a quarter of a second each). Main thread only.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// The entry points the movie decoder calls, under their FFmpeg names.
struct eFfmpeg {
  decltype(&::av_log_set_level) av_log_set_level;
  decltype(&::av_malloc) av_malloc;
  decltype(&::av_free) av_free;
  decltype(&::av_freep) av_freep;
  decltype(&::av_packet_alloc) av_packet_alloc;
  decltype(&::av_packet_free) av_packet_free;
  decltype(&::av_packet_unref) av_packet_unref;
  decltype(&::av_frame_alloc) av_frame_alloc;
  decltype(&::av_frame_free) av_frame_free;
  decltype(&::av_frame_unref) av_frame_unref;
  decltype(&::av_frame_move_ref) av_frame_move_ref;
  decltype(&::avio_alloc_context) avio_alloc_context;
  decltype(&::avio_context_free) avio_context_free;
  decltype(&::avformat_alloc_context) avformat_alloc_context;
  decltype(&::avformat_open_input) avformat_open_input;
  decltype(&::avformat_close_input) avformat_close_input;
  decltype(&::av_find_input_format) av_find_input_format;
  decltype(&::av_read_frame) av_read_frame;
  decltype(&::avcodec_find_decoder) avcodec_find_decoder;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
  decltype(&::avcodec_free_context) avcodec_free_context;
  decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context;
  decltype(&::avcodec_open2) avcodec_open2;
  decltype(&::avcodec_send_packet) avcodec_send_packet;
  decltype(&::avcodec_receive_frame) avcodec_receive_frame;
  decltype(&::sws_getCachedContext) sws_getCachedContext;
  decltype(&::sws_freeContext) sws_freeContext;
  decltype(&::sws_scale) sws_scale;
};

// The loaded entry points; null when a library or an entry point is missing
// (said once on the console), and then no movie opens.
const eFfmpeg* ffmpeg();
