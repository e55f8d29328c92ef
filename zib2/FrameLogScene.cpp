/*
 * The constructor walks the scene once, keeping every node in traversal order and the first node
 * of each name; named and ofKind then answer from that index in the walk's order.
 */
#include "zib2/FrameLogScene.h"

#include "scene/Scene.h"
#include "scene/TraverseAction.h"

FrameLogScene::FrameLogScene(eScene* scene) : _scene(scene) {
  struct Index : eTraverseAction {
    FrameLogScene* log;
    int32_t action(eNode* node) override {
      log->_nodes.push_back(node);
      log->_first.try_emplace(std::string_view(node->_name.c_str()), node);  // the first keeps it
      return TR_CONTINUE;
    }
  } index;
  index.log = this;
  // A null scene leaves both the list and the map empty, so every lookup returns null.
  if (scene) scene->traverse(&index);
}

eNode* FrameLogScene::named(std::string_view name) const {
  const auto found = _first.find(name);
  return found == _first.end() ? nullptr : found->second;
}

eNode* FrameLogScene::ofKind(const eTypeInfo* type) const {
  for (eNode* node : _nodes)
    if (node->isKindOf(type)) return node;
  return nullptr;
}
