// obseeds DIR: observer files made with the engine's writer, and in the
// older forms the reader takes, the seed corpus of the observer fuzz target
// (fuzz/corpus/observer).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/ObserverFile.h"
#include "tools/ObserverForms.h"

namespace {

std::string g_dir;

void write(const char* name, const std::vector<uint8_t>& bytes) {
  const std::string path = g_dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::fprintf(stderr, "obseeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(f);
}

std::vector<uint8_t> current(eObserver& observer) {
  eArchive ar;
  writeObserver(ar, observer);
  return {ar.data(), ar.data() + ar.length()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: obseeds DIR\n");
    return 2;
  }
  g_dir = argv[1];
  eObserver* observer = new eObserver(ePoint3(10, -300, 50), 20);
  observer->addRef();
  write("v20-fov-view", current(*observer));
  observer->setAngles(-15, 135);
  observer->setOrtho(-120, 120, -90, 90);
  observer->_orbit = true;
  write("v20-ortho-orbit", current(*observer));
  write("v19", olderObserverFile(*observer, 19, 1));
  write("v12", olderObserverFile(*observer, 12, 0));
  write("v6", olderObserverFile(*observer, 6, 1));
  observer->release();
  return 0;
}
