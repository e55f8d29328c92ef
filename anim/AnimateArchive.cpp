// The archive forms of the animation player and its states.
#include "anim/AnimState.h"
#include "anim/Animate.h"
#include "anim/Track.h"
#include "core/error.h"
#include "core/io/Archive.h"

E_DEFINE_CLASS(eAnimState, "eAnimState", 0xAC000001, &eRefCounter::typeInfo, zeroFilled, noHandler)

void eAnimState::serialize(eArchive& ar) {
  const int32_t v = ar.version();
  ar.serialize(aID);
  ar.serialize(_factor);
  ar.serialize(time);
  ar.serialize(citt);
  ar.serialize(pitt);
  ar.serialize(bt);
  ar.serialize(bs);
  ar.serialize(w);
  ar.serialize(LT);
  ar.serialize(_interval[0]);
  ar.serialize(_interval[1]);
  if (v >= 38)
    ar.serialize(_lastStep);
  else if (ar.isLoading())
    _lastStep = 0;
  if (v >= 111) {
    ar.serialize(cott);
    ar.serialize(pott);
    ar.serialize(bef);
    ar.serialize(bet);
  } else if (ar.isLoading()) {
    cott = citt;
    pott = pitt;
    bef = bet = 0;
  }
}

namespace {

// Marks the reference-table entries that are state-list links. The player
// owns its links, so the table takes and gives back no counts of them.
void keepLink(void*) {}
const eSharedKind kLinkKind = {"animation state link", nullptr, nullptr, keepLink, keepLink};
// List links nest through their neighbours; a damaged file must not exhaust the stack.
constexpr int32_t kMaxLinkDepth = 1000;

struct LinkReader {
  eArchive& ar;
  TArray<eAnimStateLink*> made;  // until the player takes them over
  int32_t depth = 0;

  // The links of a load that stopped go with the reader.
  ~LinkReader() {
    for (eAnimStateLink* link : made) delete link;
  }

  eAnimStateLink* read() {
    int32_t tag = 0;
    ar.serialize(tag);
    if (tag == 1) return nullptr;
    if (tag != 0) {
      const eArchiveRefTable::Item* item = tag >= 2 ? ar.refTable().get(tag - 2) : nullptr;
      if (!item || item->kind != &kLinkKind) E_ARCHIVE_FATAL("archive %s: broken animation state list.", ar.displayName());
      return static_cast<eAnimStateLink*>(item->object);
    }
    if (++depth > kMaxLinkDepth) E_ARCHIVE_FATAL("archive %s: broken animation state list.", ar.displayName());
    eAnimStateLink* link = new eAnimStateLink;
    made.append(link);
    ar.refTable().addItem(link, &kLinkKind);
    link->prev = read();
    link->next = read();
    ar.serializeRef(link->state);
    --depth;
    return link;
  }
};

void writeLink(eArchive& ar, eAnimStateLink* link) {
  int32_t tag = 1;
  if (link) {
    const int32_t n = ar.refTable().find(link);
    tag = n >= 0 ? n + 2 : 0;
  }
  ar.serialize(tag);
  if (tag != 0) return;
  ar.refTable().add(link);
  writeLink(ar, link->prev);
  writeLink(ar, link->next);
  eRef<eAnimState> state = link->state;
  ar.serializeRef(state);
}

}  // namespace

void eAnimate::serializeAnimate(eArchive& ar) {
  const bool loading = ar.isLoading();
  const int32_t v = ar.version();
  if (loading) {
    dropAllStates();
    LinkReader reader{ar, {}, 0};
    eAnimStateLink* head = reader.read();
    eAnimStateLink* tail = reader.read();
    // The links read must form one chain from head to tail, each with its
    // state, or they are thrown away with a fatal error.
    int32_t n = 0;
    bool sound = (head == nullptr) == (tail == nullptr) && (!head || !head->prev) && (!tail || !tail->next);
    for (eAnimStateLink* l = head; sound && l; l = l->next) {
      sound = ++n <= reader.made.count && l->state && (!l->next || l->next->prev == l) && (l->next || l == tail);
    }
    if (!sound || n != reader.made.count) E_ARCHIVE_FATAL("archive %s: broken animation state list.", ar.displayName());
    reader.made.clear();
    _head = head;
    _tail = tail;
  } else {
    writeLink(ar, _head);
    writeLink(ar, _tail);
  }

  if (!ar.isQuick() || v < 45) {
    if (v >= 125) {
      ar.serializeRefArray(_tracks);
    } else {
      int32_t count = _tracks.count;
      ar.serialize(count);
      if (loading) {
        _tracks.clear();
        ar.checkCount(count, 4);
      }
      for (int32_t i = 0; i < count; ++i) {
        int32_t skipped = 0;
        ar.serialize(skipped);
        if (loading) _tracks.append(new eTrack);
        ar.addReference(_tracks[i]);
        _tracks[i]->serialize(ar);
      }
    }
  }

  ar.serialize(_paused);
  if (v >= 89) {
    ar.serialize(_startFrame);
    ar.serialize(_autoPlay);
  } else if (loading) {
    _startFrame = 0;
    _autoPlay = !_paused;
  }
}
