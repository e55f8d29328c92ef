#include "scene/TriStripifier.h"

#include <iostream>

bool eTriStripifier::shareVertex(const uint16_t* a, const uint16_t* b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a[i] == b[j]) return true;
  return false;
}

// Quadratic in the triangle count; stripification runs once per mesh while a
// level is prepared.
void eTriStripifier::buildNeighbours() {
  _records.clear();
  _records.setCount(_triangleCount);
  for (int32_t i = 0; i < _triangleCount; ++i)
    for (int32_t j = i + 1; j < _triangleCount; ++j)
      if (shareVertex(_triangles + 3 * i, _triangles + 3 * j)) {
        _records[i].neighbours.append(j);
        _records[j].neighbours.append(i);
      }
}

void eTriStripifier::setUsed(const Strip& strip, uint8_t used) {
  for (int32_t i = 0; i < strip.triangleCount; ++i) _records[strip.triangles[i]].used = used;
}

eRef<eTriStripifier::Strip> eTriStripifier::main(int32_t start, int32_t rotation) {
  eRef<Strip> strip = new Strip;
  Strip& s = *strip;
  for (int k = 0; k < 3; ++k) s.vertices[k] = corner(start, rotation + k);
  s.triangles[s.triangleCount++] = start;
  _records[start].used = 1;

  // Forward: the next triangle shares the strip's last edge with the winding
  // that its position in the strip gives it.
  int32_t cur = start;
  uint16_t a = s.vertices[0], b = s.vertices[1], c = s.vertices[2];
  for (bool grown = true; grown;) {
    grown = false;
    for (int32_t t : _records[cur].neighbours) {
      if (_records[t].used) continue;
      for (int k = 0; k < 3; ++k) {
        const uint16_t x0 = corner(t, k), x1 = corner(t, k + 1), x2 = corner(t, k + 2);
        const bool match = (s.triangleCount & 1) ? (b == x1 && c == x0) : (c == x1 && a == x0);
        if (!match) continue;
        if (s.length == kMaxVertices) {
          std::clog << "eTriStripifier::main(): max strip vertices (fwd) " << std::endl;
          break;
        }
        s.vertices[s.length++] = x2;
        s.triangles[s.triangleCount++] = t;
        _records[t].used = 1;
        cur = t;
        a = x0, b = x1, c = x2;
        grown = true;
        break;
      }
      if (grown) break;
    }
  }

  // Backward: vertices go in front, filling the ring from its last slot.
  cur = start;
  uint16_t d = s.vertex(0), e = s.vertex(1);
  for (bool grown = true; grown;) {
    grown = false;
    for (int32_t t : _records[cur].neighbours) {
      if (_records[t].used) continue;
      for (int k = 0; k < 3; ++k) {
        const uint16_t y0 = corner(t, k), y1 = corner(t, k + 1), y2 = corner(t, k + 2);
        const bool odd = s.prepended & 1;
        const bool match = odd ? (e == y1 && d == y2) : (e == y2 && d == y0);
        if (!match) continue;
        if (s.length == kMaxVertices) {
          std::clog << "eTriStripifier::main(): max strip vertices (bkw) " << std::endl;
          break;
        }
        s.vertices[kMaxVertices - 1 - s.prepended] = odd ? y0 : y1;
        ++s.length;
        ++s.prepended;
        s.triangles[s.triangleCount++] = t;
        _records[t].used = 1;
        cur = t;
        d = y0, e = y1;
        grown = true;
        break;
      }
      if (grown) break;
    }
  }

  setUsed(s, 0);
  // An odd number of vertices in front would put the start triangle at an
  // odd strip position and reverse every triangle: drop the outermost one.
  if (s.prepended & 1) {
    --s.prepended;
    --s.length;
    --s.triangleCount;
  }
  return strip;
}

void eTriStripifier::run() {
  buildNeighbours();
  _total = 0;
  for (int32_t i = 0; i < _triangleCount; ++i) {
    if (_records[i].used) continue;
    eRef<Strip> best = main(i, 0);
    for (int32_t r = 1; r < 3; ++r) {
      eRef<Strip> other = main(i, r);
      if (other->triangleCount > best->triangleCount) best = other;
    }
    _strips.append(best);
    setUsed(*best, 1);
    _total += best->length;
  }
}
