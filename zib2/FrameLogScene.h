#pragma once
// The scene as the frame log reads it. The log looks up some sixty nodes by
// name each frame, most of them in levels that lack them, and a scene search
// walks the whole scene for every name it misses: under the sanitizers that
// was a third of a scripted run's time. One walk a frame indexes the nodes
// in the search's order, so that each lookup finds what findNodeByName (or
// findNode by kind) would: the first such node. The index holds views of the
// nodes' own names: it lives for the frame's log line, while nothing in the
// scene changes.
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene/Node.h"

class eScene;

class FrameLogScene {
 public:
  explicit FrameLogScene(eScene* scene);
  explicit operator bool() const { return _scene != nullptr; }

  // The first node of that name, or null.
  eNode* named(std::string_view name) const;
  template <class T>
  T* named(std::string_view name) const {
    return eKindCast<T>(named(name));
  }
  // The first node of that kind, or null.
  eNode* ofKind(const eTypeInfo* type) const;

 private:
  eScene* _scene;
  std::vector<eNode*> _nodes;
  std::unordered_map<std::string_view, eNode*> _first;
};
