#pragma once
// Archives shaped as an attacker would shape them, written with the engine's
// own writer: the tests load them at full size, arseeds writes small ones as
// fuzz seeds.
#include <cstdint>
#include <vector>

#include "collision/ALBox.h"
#include "core/io/Archive.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/npc/NPCPath.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"

namespace hostile_archive {

using Bytes = std::vector<uint8_t>;

inline Bytes save(eObject* root) {
  eArchive ar;
  ar.beginSave(137, false);
  ar.serializeObject(&root);
  ar.SaveClose();
  return Bytes(ar.data(), ar.data() + ar.length());
}

// A pivot owning n messages side by side, each holding the one before:
// nesting depth 1, 24 bytes a link, one release chain of n objects.
inline Bytes messageChain(int32_t n) {
  eRef<ePivot> pivot = new ePivot(eString("chain"), nullptr);
  eRefMsg* previous = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    eRefMsg* link = new eRefMsg(eString("link"), previous);
    pivot->addObject(link);
    previous = link;
  }
  return save(pivot);
}

// A pivot owning a scene, then two boxes naming that scene with index 0:
// the second box claims the first one's slot.
inline Bytes twoBoxesOneSlot() {
  eScene* const current = eScene::getCurrent();
  eRef<ePivot> pivot = new ePivot(eString("boxes"), nullptr);
  eRef<eScene> scene = new eScene;
  eScene::setCurrent(current);
  pivot->addObject(scene);
  eALBox* boxes[2] = {new eALBox, new eALBox};
  for (eALBox* box : boxes) {
    box->_scene = scene;
    box->_index = 0;
    pivot->addObject(box);
  }
  const Bytes bytes = save(pivot);
  // Written only: the scene's table never listed them.
  for (eALBox* box : boxes) box->_scene = nullptr;
  return bytes;
}

// A message holding itself as its argument.
inline Bytes selfHolder() {
  eRef<eRefMsg> message = new eRefMsg(eString("me"), nullptr);
  message->_arg = message.get();
  const Bytes bytes = save(message);
  message->_arg = nullptr;
  return bytes;
}

// A message whose stored sender nothing else holds.
inline Bytes lonelySender() {
  eRef<eFloat> sender = new eFloat(1);
  eRef<eRefMsg> message = new eRefMsg(eString("from"), nullptr);
  message->_sender = sender;
  return save(message);
}

// A message whose stored sender is an object without a count: nothing can
// own it after the load.
inline Bytes looseSender() {
  eObject plain;
  eRef<eRefMsg> message = new eRefMsg(eString("from"), nullptr);
  message->_sender = &plain;
  return save(message);
}

// An NPC path whose record holds a line, then a null where its second
// segment belongs: written by a path that stores its own segments as the
// path's record does.
inline Bytes pathWithANullSegment() {
  struct Holed : eNPCPath {
    void serialize(eArchive& ar) override {
      eRefCounter::serialize(ar);
      int32_t count = 2;
      ar.serialize(count);
      eRef<eNPCPathSegment> line = new eNPCSegmentLine(ePoint3(0, 0, 0), ePoint3(100, 0, 0)), none;
      ar.serializeRef(line);
      ar.serializeRef(none);
    }
  };
  eRef<eNPCPath> path = new Holed;
  return save(path);
}

}  // namespace hostile_archive
