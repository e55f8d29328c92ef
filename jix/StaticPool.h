#pragma once
// The program-wide gadgets that every script addresses by class (one
// instance each): registered at start-up in a fixed order, never removed,
// not counted. Archives name them by class.
//
// add with its four fatal checks, indexOf, indexOfName, indexOfType, beginAll,
// endAll, restartAll, serializeRef (a pooled gadget by class id);
// staticInstance<T>() is the one instance of a static gadget class, never
// freed.
#include <cstdint>

class Gadget;
class eArchive;
struct eTypeInfo;

class StaticPool {
 public:
  static constexpr int32_t MAX_INSTANCES = 16;

  // Registers the gadget and hands back its slot. The same object, a second
  // gadget of the same name or of the same class, or a full pool is fatal.
  static int32_t add(Gadget* gadget);
  // Slots, or -1; searched in slot order. A name matches exactly; a class
  // is the gadget's own, not a base of it.
  static int32_t indexOf(const Gadget* gadget);
  static int32_t indexOfName(const char* name);
  static int32_t indexOfType(const eTypeInfo* type);
  // Every pooled gadget in slot order, without owner or state: when a level
  // starts, when it ends, and at the application's restart.
  static void beginAll();
  static void endAll();
  static void restartAll();
  // A reference to a pooled gadget as its class id; loading takes the pool's
  // gadget of that class (fatal when there is none).
  static void serializeRef(eArchive& ar, Gadget*& gadget);
  static int32_t count() { return s_count; }
  static Gadget* at(int32_t slot) { return slot >= 0 && slot < s_count ? s_slots[slot] : nullptr; }
  // Empties the pool (tests only: the program never removes a gadget).
  static void clear();

 private:
  static Gadget* s_slots[MAX_INSTANCES];
  static int32_t s_count;
};

// The one instance of a static gadget class (Log, Key, Rnd), made at its
// first use. It holds a count of its own, so no holder's release ends it: it
// lives for the whole program.
template <class T>
T* staticInstance() {
  static T* const instance = [] {
    T* gadget = new T;
    gadget->addRef();
    return gadget;
  }();
  return instance;
}
