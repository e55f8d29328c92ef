/*
 * One 8-bit press counter per key, indexed by the code's low byte, so codes 256 apart share a
 * counter and each count wraps after 255.
 */
#include "scene/DebugKeys.h"

namespace {
uint8_t s_counts[256] = {};
}

uint8_t getDebugKeyCount(int key) { return s_counts[key & 0xFF]; }
bool isDebugKeyOn(int key) { return (s_counts[key & 0xFF] & 1) != 0; }
void pressDebugKey(int key) { ++s_counts[key & 0xFF]; }
void setDebugKeyCount(int key, uint8_t count) { s_counts[key & 0xFF] = count; }
void setDebugKey(int key, int count) { s_counts[key & 0xFF] = uint8_t(count & 0xFF); }
