// Writes and reads a synthetic scene-like archive of about 50 MB (many small
// objects, shared materials and strings) and prints the write and read rates
// beside the time the file layer takes to read the same file raw.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/io/Archive.h"
#include "core/io/Directories.h"
#include "core/io/FS.h"
#include "core/lang/GeoArray.h"
#include "core/lang/Values.h"
#include "core/math/SRP.h"
#include "core/platform/mem.h"

#include "core/lang/Startup.h"

namespace {

// A scene node as the scene files hold them: a name, a transform, a shared
// material, its own mesh arrays and children.
class BenchNode : public eRefCounter {
  E_DECLARE_CLASS(BenchNode);

 public:
  void serialize(eArchive& ar) override {
    ar.serializeString(name);
    ar.serializeSRP(local);
    ar.serialize(flags);
    ar.serializeRef(material);
    ar.serializeRef(positions);
    ar.serializeRef(indices);
    ar.serializeRefArray(children);
  }

  eString name;
  eSRP local = eSRP::identity();
  int32_t flags = 0;
  eRef<eString2> material;
  eRef<eGeoArray<ePoint4>> positions;
  eRef<eGeoArray<uint16_t>> indices;
  TArray<eRef<BenchNode>> children;
};

E_DEFINE_CLASS(BenchNode, "BenchNode", 0x7E57B001, &eRefCounter::typeInfo, zeroFilled, noHandler)

constexpr int kGroups = 2000;
constexpr int kLeaves = 20;
constexpr int kVertices = 64;
constexpr int kIndices = 96;
constexpr int kMaterials = 50;

eRef<BenchNode> buildScene() {
  eRef<eString2> materials[kMaterials];
  for (int i = 0; i < kMaterials; ++i) materials[i] = new eString2(eString::format("material%02i", i));
  const eString groupName("group");
  eRef<BenchNode> root = new BenchNode;
  root->name = "root";
  for (int g = 0; g < kGroups; ++g) {
    eRef<BenchNode> group = new BenchNode;
    group->name = groupName;
    for (int l = 0; l < kLeaves; ++l) {
      eRef<BenchNode> leaf = new BenchNode;
      leaf->name = eString::format("mesh%05i_%02i", g, l);
      leaf->local.position = {float(g), float(l), 0};
      leaf->material = materials[(g * kLeaves + l) % kMaterials];
      leaf->positions = new e3fXArray(kVertices);
      for (int v = 0; v < kVertices; ++v) (*leaf->positions)[v] = {float(v), float(l), float(g), 1};
      leaf->indices = new eGeoArray<uint16_t>(kIndices);
      for (int i = 0; i < kIndices; ++i) (*leaf->indices)[i] = uint16_t(i % kVertices);
      group->children.append(leaf);
    }
    root->children.append(group);
  }
  return root;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  coreStartup();
  Object::registerTypeInfo(&BenchNode::typeInfo);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zib2-archive-bench";
  std::filesystem::create_directories(dir);
  const eWString folder((dir.string() + "/").c_str());
  setSearchDirectories(folder, folder);

  eRef<BenchNode> scene = buildScene();
  auto t = std::chrono::steady_clock::now();
  double writeTime = 0;
  {
    eArchive out;
    out.beginSave(137, false);
    eObject* root = scene.get();
    out.serializeObject(&root);
    out.SaveClose();
    writeTime = seconds(t);
    t = std::chrono::steady_clock::now();
    out.writeToFile("scene.ar");
  }
  const double fileTime = seconds(t);
  const double mb = double(std::filesystem::file_size(dir / "scene.ar")) / (1024.0 * 1024.0);

  t = std::chrono::steady_clock::now();
  int32_t size = 0;
  memFree(eFS::loadFile("scene.ar", &size, false));
  const double rawTime = seconds(t);

  t = std::chrono::steady_clock::now();
  eRef<BenchNode> back = eKindCast<BenchNode>(eArchive::loadObject("scene.ar", 84, 137));
  const double readTime = seconds(t);
  const bool ok = back && back->children.count == kGroups && back->children[kGroups - 1]->children.count == kLeaves;

  std::printf("archive: %.1f MB, %i objects in the scene\n", mb, 1 + kGroups * (1 + kLeaves * 3) + kMaterials);
  std::printf("write : %7.3f s  %8.1f MB/s  (serialising into memory)\n", writeTime, mb / writeTime);
  std::printf("file  : %7.3f s  %8.1f MB/s  (writeToFile: the atomic whole-file write, flushed)\n", fileTime,
              mb / fileTime);
  std::printf("read  : %7.3f s  %8.1f MB/s  (loadObject from the file)\n", readTime, mb / readTime);
  std::printf("raw   : %7.3f s  %8.1f MB/s  (baseline: eFS::loadFile of the same file)\n", rawTime, mb / rawTime);
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
