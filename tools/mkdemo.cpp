// mkdemo DIR: writes the demo's media below DIR (the media folder beside the
// program): the language file, the argument file and the game's loose media.
#include <cstdio>

#include "core/lang/Startup.h"
#include "tools/DemoMedia.h"
#include "tools/FlowMedia.h"
#include "tools/GameMedia.h"
#include "tools/StoryMedia.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdemo DIR\n");
    return 2;
  }
  coreStartup();
  if (!demo::writeDemoMedia(argv[1]) || !demo::writeGameMedia(argv[1]) || !demo::writeFlowMedia(argv[1]) ||
      !demo::writeStoryMedia(argv[1]) || !demo::writePolishLoadingPictures(argv[1])) {
    std::fprintf(stderr, "mkdemo: cannot write below %s\n", argv[1]);
    return 1;
  }
  return 0;
}
