// npcmapdump MAP.ar OUT: the costs of the first NPC map of a scene file (or a
// map file), written to OUT (int32 rows, int32 columns, then one cost byte per
// cell, columns outer) and as a grey bitmap to OUT.bmp. Nothing else is written.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/Startup.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NPCMapDump.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "scene/actions.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: npcmapdump MAP.ar OUT\n");
    return 2;
  }
  coreStartup();
  // Any path the developer names, read whole, not only the game's search path.
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "npcmapdump: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A loaded scene becomes current; it must die while it still is.
  eKeepCurrentScene keep;
  eObject* object = eArchive::loadObject(eArchiveImage{bytes.data(), int32_t(bytes.size())},
                                         kOldestSceneFileVersion, kSceneFileVersion);
  const eRef<eRefCounter> root = eKindCast<eRefCounter>(object);
  if (object && !root) delete object;
  eNode* node = eKindCast<eNode>(root.get());
  eNPCMap* map = eKindCast<eNPCMap>(node ? findNode(node, &eNPCMap::typeInfo) : nullptr);
  if (!map) {
    std::fprintf(stderr, "npcmapdump: %s holds no NPC map\n", argv[1]);
    return 1;
  }
  if (!writeNPCMapDump(*map, argv[2])) {
    std::fprintf(stderr, "npcmapdump: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %i x %i cells\n", map->getName().c_str(), map->getColumns(), map->getRows());
  return 0;
}
