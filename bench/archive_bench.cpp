// Writes and reads a synthetic scene-like archive of about 50 MB (many small
// objects, shared materials and strings) and prints the write and read rates
// beside the file layer writing and reading the same bytes raw. No library
// reads these archives, and raw bytes are only part of the work, so the
// baselines are floors. The answer compared: the scene read back equals the
// one written, node by node.
// Argument: groups of 20 leaves (default 2000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/io/Archive.h"
#include "core/io/Directories.h"
#include "core/io/FS.h"
#include "core/io/FileUtil.h"
#include "core/lang/GeoArray.h"
#include "core/lang/Values.h"
#include "core/math/SRP.h"
#include "core/platform/mem.h"

#include "bench/bench_report.h"
#include "core/lang/Startup.h"

namespace {

// A scene node as the scene files hold them: a name, a transform, a shared
// material, its own mesh arrays and children.
class BenchNode : public eRefCounter {
  E_DECLARE_CLASS(BenchNode);

 public:
  // Fields pass through the archive in this order, so a reader making the same calls must meet
  // them in the same order; moving one call changes the layout of every file written.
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

int groups = 2000;
constexpr int kLeaves = 20;
constexpr int kVertices = 64;
constexpr int kIndices = 96;
constexpr int kMaterials = 50;

// Builds a root over `groups` groups of 20 leaves; the 50 materials are made once and shared
// round-robin, while each leaf gets its own 64 positions and 96 indices.
eRef<BenchNode> buildScene() {
  eRef<eString2> materials[kMaterials];
  for (int i = 0; i < kMaterials; ++i) materials[i] = new eString2(eString::format("material%02i", i));
  const eString groupName("group");
  eRef<BenchNode> root = new BenchNode;
  root->name = "root";
  for (int g = 0; g < groups; ++g) {
    eRef<BenchNode> group = new BenchNode;
    group->name = groupName;
    for (int l = 0; l < kLeaves; ++l) {
      eRef<BenchNode> leaf = new BenchNode;
      leaf->name = eString::format("mesh%05i_%02i", g, l);
      leaf->local.position = {float(g), float(l), 0};
      // For example, group 1 leaf 3 takes material (1 * 20 + 3) % 50 = 23, so each material is
      // referenced by many leaves.
      leaf->material = materials[(g * kLeaves + l) % kMaterials];
      leaf->positions = new e3fXArray(kVertices);
      for (int v = 0; v < kVertices; ++v) (*leaf->positions)[v] = {float(v), float(l), float(g), 1};
      leaf->indices = new eGeoArray<uint16_t>(kIndices);
      // The 96 indices run 0 to 63 and then 0 to 31 again.
      for (int i = 0; i < kIndices; ++i) (*leaf->indices)[i] = uint16_t(i % kVertices);
      group->children.append(leaf);
    }
    root->children.append(group);
  }
  return root;
}

// Node by node: names, transforms, flags, materials, arrays and children.
bool same(const BenchNode* a, const BenchNode* b) {
  // Both null counts as equal; only one null counts as different.
  if (!a || !b) return a == b;
  if (!(a->name == b->name) || a->flags != b->flags || !(a->local.position == b->local.position) ||
      !(a->local.rotation == b->local.rotation) || a->local.scale != b->local.scale)
    return false;
  // Materials are compared by their string value, not by pointer, since the read-back scene holds
  // its own objects.
  if (bool(a->material) != bool(b->material) || (a->material && !(a->material->_value == b->material->_value))) return false;
  if (bool(a->positions) != bool(b->positions) || bool(a->indices) != bool(b->indices)) return false;
  // Arrays are compared as raw bytes, count times the element size.
  if (a->positions && (a->positions->count != b->positions->count ||
                       std::memcmp(a->positions->data, b->positions->data, sizeof(ePoint4) * size_t(a->positions->count))))
    return false;
  if (a->indices && (a->indices->count != b->indices->count ||
                     std::memcmp(a->indices->data, b->indices->data, 2 * size_t(a->indices->count))))
    return false;
  if (a->children.count != b->children.count) return false;
  // Recurses root to groups to leaves, three levels deep.
  for (int32_t i = 0; i < a->children.count; ++i)
    if (!same(a->children[i], b->children[i])) return false;
  return true;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  // Read before startup so a bad argument exits with its usage line at once.
  groups = sizeArgument(argc, argv, 1, groups, "[groups]");
  coreStartup();
  // Registered before any load so that reading can make BenchNode objects again.
  Object::registerTypeInfo(&BenchNode::typeInfo);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zib2-archive-bench";
  std::filesystem::create_directories(dir);
  const eWString folder((dir.string() + "/").c_str());
  // Both search directories point at the temporary folder, so the bare file names below land
  // there.
  setSearchDirectories(folder, folder);

  eRef<BenchNode> scene = buildScene();
  auto t = std::chrono::steady_clock::now();
  double writeTime = 0;
  {
    eArchive out;
    // The same 137 is passed to loadObject when reading back.
    out.beginSave(137, false);
    eObject* root = scene.get();
    out.serializeObject(&root);
    out.SaveClose();
    // The write is timed in two parts: serialising into memory here, the file write after; the
    // write rate uses their sum.
    writeTime = seconds(t);
    t = std::chrono::steady_clock::now();
    out.writeToFile("scene.ar");
  }
  const double fileTime = seconds(t);
  // The size is measured on disk after the archive has gone out of scope.
  const double mb = double(std::filesystem::file_size(dir / "scene.ar")) / (1024.0 * 1024.0);

  t = std::chrono::steady_clock::now();
  int32_t size = 0;
  // The floor reads the written file raw and writes the same bytes to raw.ar, timing each.
  uint8_t* raw = eFS::loadFile("scene.ar", &size, false);
  const double rawTime = seconds(t);
  t = std::chrono::steady_clock::now();
  writeFile("raw.ar", raw, size);
  const double rawWriteTime = seconds(t);
  memFree(raw);

  t = std::chrono::steady_clock::now();
  eRef<BenchNode> back = eKindCast<BenchNode>(eArchive::loadObject("scene.ar", 84, 137));
  const double readTime = seconds(t);
  // Checks the whole tree read back against the one written.
  const bool ok = same(scene, back);

  // The count is the root, then per group the group and three objects for each leaf (node,
  // positions, indices), then the materials; with 2000 groups, 1 + 2000 * 61 + 50 = 122051.
  std::printf("archive: %.1f MB, %i objects in the scene\n", mb, 1 + groups * (1 + kLeaves * 3) + kMaterials);
  BenchReport report(BenchReport::kFloor, "the file layer writing and reading the same bytes raw");
  // Write is set against the raw write and read against the raw load, both over the same
  // megabytes.
  report.rate("write (serialise, writeToFile)", "MB/s", mb / (writeTime + fileTime), mb / rawWriteTime, ok);
  report.rate("read (loadObject)", "MB/s", mb / readTime, mb / rawTime, ok);
  std::printf("  serialising into memory %.3f s, writing the file %.3f s\n", writeTime, fileTime);
  // Removes scene.ar and raw.ar with the folder.
  std::filesystem::remove_all(dir);
  return report.exitCode();
}
