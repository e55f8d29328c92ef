#pragma once
// The program-wide gadgets that every script addresses by class (one
// instance each): registered at start-up in a fixed order, never removed,
// not counted.
#include <cstdint>

class Gadget;

class StaticPool {
 public:
  static constexpr int32_t MAX_INSTANCES = 16;

  // Registers the gadget and hands back its slot. The same object, a second
  // gadget of the same name or of the same class, or a full pool is fatal.
  static int32_t add(Gadget* gadget);
  // Restarts every pooled gadget in slot order (the application's restart).
  static void restartAll();
  static int32_t count() { return s_count; }
  // Empties the pool (tests only: the program never removes a gadget).
  static void clear();

 private:
  static Gadget* s_slots[MAX_INSTANCES];
  static int32_t s_count;
};
