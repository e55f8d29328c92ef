#pragma once
// Press counters of the application's debug keys. The keyboard handler raises a
// key's counter on every press (pressDebugKey); a key is on while its counter
// is odd. The scene graph reads them (getDebugKeyCount, isDebugKeyOn) to switch
// its debug drawing and dumps; setDebugKey keeps the low byte.
#include <cstdint>

uint8_t getDebugKeyCount(int key);
bool isDebugKeyOn(int key);
void pressDebugKey(int key);
void setDebugKeyCount(int key, uint8_t count);
// The same for counts from anywhere: only the low byte is kept.
void setDebugKey(int key, int count);
