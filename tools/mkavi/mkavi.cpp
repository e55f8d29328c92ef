// mkavi OUT.avi [SECONDS]: a 640 x 480 MPEG-4 movie at 25 frames a second
// (default 10 s) with a 22050 Hz 16-bit mono sound track, the shape of the
// game's demo movie. mkavi --seeds DIR: the movie reader's fuzz seeds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/mkavi/AviWriter.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--seeds") == 0) return avi::writeSeeds(argv[2]) ? 0 : 1;
  const int seconds = argc == 3 ? std::atoi(argv[2]) : 10;
  if ((argc != 2 && argc != 3) || seconds < 1 || seconds > 3600) {
    std::fprintf(stderr, "usage: mkavi OUT.avi [SECONDS] | mkavi --seeds DIR\n");
    return 2;
  }
  avi::Movie movie;
  movie.width = 640;
  movie.height = 480;
  movie.frames = 25 * seconds;
  movie.picture = avi::Picture::moving;
  movie.sound = avi::Sound::pcm16;
  movie.soundSamples = 22050 * seconds;
  return avi::writeFile(argv[1], avi::bytes(movie)) ? 0 : 1;
}
