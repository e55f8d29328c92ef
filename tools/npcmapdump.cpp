// npcmapdump [-generate] MAP.ar OUT: the costs of the first NPC map of a
// scene file (or a map file), written to OUT (int32 rows, int32 columns, then
// one cost byte per cell, columns outer) and as a grey bitmap to OUT.bmp.
// Nothing else is written. With -generate a scene is first prepared as the
// game prepares a raw level at load, which rebuilds its maps over the level's
// geometry; run it in the media folder, where the level's objects are found.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/Startup.h"
#include "game/npc/MapGen.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NPCMapDump.h"
#include "scene/Cache.h"
#include "scene/Combiners.h"
#include "scene/LevelPrep.h"
#include "scene/Scene.h"
#include "scene/WSGroup.h"
#include "scene/actions.h"

int main(int argc, char** argv) {
  const bool generate = argc == 4 && std::strcmp(argv[1], "-generate") == 0;
  if (argc != 3 && !generate) {
    std::fprintf(stderr, "usage: npcmapdump [-generate] MAP.ar OUT\n");
    return 2;
  }
  if (generate) ++argv;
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
  if (generate) {
    // The game's steps from a loaded level to its prepared one.
    runCombiners(node, false);
    createWSGroups(node);
    if (eScene* scene = eKindCast<eScene>(node))
      prepareRawLevel(scene, eLevelPrepOptions{});
    else
      regenerateNPCMaps(map);
  }
  if (!writeNPCMapDump(*map, argv[2])) {
    std::fprintf(stderr, "npcmapdump: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %i x %i cells\n", map->getName().c_str(), map->getColumns(), map->getRows());
  return 0;
}
