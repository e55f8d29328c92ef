/*
 * Reduces a four-byte image to at most 256 colours by median cut. quantize counts distinct colours
 * into a histogram, splits boxes of it until enough exist, and records every split in a k-d tree
 * whose leaves point at boxes. Each box is averaged into a palette entry, then each pixel is
 * mapped to its nearest entry by a tree search while part of its error is diffused to neighbours.
 * _boxes, _histogram and the tree are shared by split, computeBounds and search within one
 * quantize call; the histogram and tree are freed before it returns, leaving _palette and
 * _indices.
 */
#include "render/ColorQuantizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/platform/mem.h"

namespace {

uint8_t channelOf(uint32_t colour, int32_t c) { return uint8_t(colour >> (8 * c)); }

}  // namespace

eColorQuantizer::eColorQuantizer() {
  // A table of squared channel differences, so a colour distance in search is four lookups.
  for (int32_t a = 0; a < 256; ++a)
    for (int32_t b = 0; b < 256; ++b) _squares[a][b] = uint32_t((b - a) * (b - a));
  _palette = static_cast<uint32_t*>(memAlloc(256 * sizeof(uint32_t)));
  memset(_palette, 0, 256 * sizeof(uint32_t));
}

eColorQuantizer::~eColorQuantizer() {
  memFree(_palette);
  memFree(_indices);
  memFree(_histogram);
  freeTree(_root);
}

// Frees the subtrees before the node; a null node ends the recursion.
void eColorQuantizer::freeTree(Node* node) {
  if (!node) return;
  freeTree(node->left);
  freeTree(node->right);
  delete node;
}

void eColorQuantizer::computeBounds(Box& box) {
  for (int32_t c = 0; c < 4; ++c) {
    box.min[c] = 255;
    box.max[c] = 0;
  }
  // Spans of the entries first to end in each channel.
  for (int32_t i = box.first; i < box.end; ++i)
    for (int32_t c = 0; c < 4; ++c) {
      const uint8_t v = channelOf(_histogram[i].colour, c);
      box.min[c] = std::min(box.min[c], v);
      box.max[c] = std::max(box.max[c], v);
    }
  uint32_t volume = 1;
  // The volume counts each span plus one, so a single colour gives 1; when all four channels span
  // 0-255 the product 2^32 wraps to 0 and is stored as the largest value instead.
  for (int32_t c = 0; c < 4; ++c) volume *= uint32_t(box.max[c] - box.min[c] + 1);
  box.volume = volume ? volume : 0xFFFFFFFFu;
}

void eColorQuantizer::split(Box& box) {
  // Ties go to blue, then green, then red, then alpha.
  static const int32_t order[4] = {2, 1, 0, 3};
  int32_t channel = order[0];
  // Picks the channel with the widest span; an equal span keeps the earlier channel of the order.
  for (int32_t k = 1; k < 4; ++k) {
    const int32_t c = order[k];
    if (box.max[c] - box.min[c] > box.max[channel] - box.min[channel]) channel = c;
  }
  // Sorting by descending channel value puts the higher values in the part the old box keeps.
  std::sort(_histogram + box.first, _histogram + box.end, [channel](const Entry& a, const Entry& b) {
    return channelOf(a.colour, channel) > channelOf(b.colour, channel);
  });
  const int32_t half = box.pixels / 2;
  int32_t sum = 0;
  int32_t j = box.first;
  while (j < box.end && sum < half && sum + _histogram[j].count != box.pixels) sum += _histogram[j++].count;

  ++box.splits;
  // The added box starts as a copy, including the raised split count, and takes the tail entries.
  Box& added = _boxes[_boxCount];
  added = box;
  added.first = j;
  added.pixels = box.pixels - sum;
  added.index = _boxCount;
  box.end = j;
  box.pixels = sum;

  // The old leaf becomes an inner node: the higher-valued head goes left and the tail, whose top
  // value is the split value, goes right, matching the descent in quantize that goes left only
  // above that value.
  Node* node = box.leaf;
  node->channel = channel;
  node->value = channelOf(_histogram[j].colour, channel);
  node->box = nullptr;
  node->left = new Node;
  node->left->parent = node;
  node->left->box = &box;
  node->right = new Node;
  node->right->parent = node;
  node->right->box = &added;
  box.leaf = node->left;
  added.leaf = node->right;
  computeBounds(box);
  computeBounds(added);
  ++_boxCount;
}

// Visits each leaf whose side of a split lies within _searchRadius, keeping the closest palette
// entry in _bestDistance and _bestIndex.
void eColorQuantizer::search(const Node* node, const uint8_t* pixel) {
  if (node->box) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&_palette[node->box->index]);
    uint32_t d = 0;
    for (int32_t c = 0; c < 4; ++c) d += _squares[pixel[c]][p[c]];
    if (d < _bestDistance) {
      _bestDistance = d;
      _bestIndex = node->box->index;
    }
    return;
  }
  const int32_t v = pixel[node->channel];
  if (v - _searchRadius <= node->value) search(node->right, pixel);
  if (v + _searchRadius >= node->value) search(node->left, pixel);
}

void eColorQuantizer::quantize(const uint32_t* pixels, int32_t width, int32_t height, int32_t colours) {
  memFree(_indices);
  memFree(_histogram);
  freeTree(_root);
  _width = width;
  _height = height;
  // Capped at 256 because the indices are single bytes.
  _wantedColours = std::min(colours, 256);
  _root = new Node;
  const int32_t n = width * height;
  // At least one byte, so an empty image still has an index block and a lone root.
  _indices = static_cast<uint8_t*>(memAlloc(size_t(n > 0 ? n : 1)));
  if (n <= 0) return;

  std::vector<uint32_t> sorted(pixels, pixels + n);
  // Descending order puts equal colours next to each other; each run becomes one histogram entry
  // with its count.
  std::sort(sorted.begin(), sorted.end(), std::greater<uint32_t>());
  _histogram = static_cast<Entry*>(memAlloc(size_t(n) * sizeof(Entry)));
  _distinctCount = 0;
  _pixelCount = 0;
  for (int32_t i = 0; i < n;) {
    int32_t run = 1;
    while (i + run < n && sorted[i + run] == sorted[i]) ++run;
    _histogram[_distinctCount++] = Entry{sorted[i], run};
    _pixelCount += run;
    i += run;
  }

  Box& first = _boxes[0];
  first = Box{};
  first.end = _distinctCount;
  first.pixels = _pixelCount;
  first.leaf = _root;
  _root->box = &first;
  computeBounds(first);
  _boxCount = 1;

  // Every third round (box counts 3, 6 ...) splits the box split least often, the others the one
  // of largest volume; boxes with one distinct colour are skipped, and the loop ends early when
  // none is left.
  while (_boxCount < _wantedColours) {
    Box* pick = nullptr;
    const bool byAge = _boxCount % 3 == 0;
    for (int32_t i = 0; i < _boxCount; ++i) {
      Box& b = _boxes[i];
      if (b.end - b.first < 2) continue;
      if (!pick || (byAge ? b.splits < pick->splits : b.volume > pick->volume)) pick = &b;
    }
    if (!pick) break;
    split(*pick);
  }

  // Each palette entry is the count-weighted average of its box's colours.
  for (int32_t i = 0; i < _boxCount; ++i) {
    Box& b = _boxes[i];
    uint64_t sums[4] = {};
    for (int32_t e = b.first; e < b.end; ++e)
      for (int32_t c = 0; c < 4; ++c) sums[c] += uint64_t(channelOf(_histogram[e].colour, c)) * _histogram[e].count;
    uint32_t colour = 0;
    for (int32_t c = 0; c < 4; ++c) colour |= uint32_t(sums[c] / uint64_t(b.pixels)) << (8 * c);
    _palette[i] = colour;
    float extent = 0;
    for (int32_t c = 0; c < 4; ++c) extent += float((b.max[c] - b.min[c]) * (b.max[c] - b.min[c]));
    // Half the box's diagonal: spans 6, 8, 0, 0 give sqrt(100) / 2 = 5.
    b.radius = int32_t(std::sqrt(extent) / 2);
  }
  memFree(_histogram);
  _histogram = nullptr;

  // Error is kept for the three colour channels only; alpha is not dithered.
  std::vector<float> error(size_t(n) * 3, 0.0f);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const int32_t i = y * width + x;
      uint8_t pixel[4];
      memcpy(pixel, &pixels[i], 4);
      for (int32_t c = 0; c < 3; ++c) pixel[c] = uint8_t(std::clamp(int32_t(pixel[c] + error[3 * i + c]), 0, 255));
      const Node* node = _root;
      while (!node->box) node = pixel[node->channel] > node->value ? node->left : node->right;
      // Half of that box's radius sets how far across each split the search also looks.
      _searchRadius = node->box->radius / 2;
      _bestDistance = UINT32_MAX;
      _bestIndex = 0;
      search(_root, pixel);
      _indices[i] = uint8_t(_bestIndex);
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&_palette[_bestIndex]);
      for (int32_t c = 0; c < 3; ++c) {
        const float e = float(pixel[c] - p[c]);
        // The weights 7, 3, 5 and 1 over 48 add up to 16 / 48, a third of the error.
        if (x + 1 < width) error[3 * (i + 1) + c] += e * 7 / 48;
        if (y + 1 < height) {
          if (x > 0) error[3 * (i + width - 1) + c] += e * 3 / 48;
          error[3 * (i + width) + c] += e * 5 / 48;
          if (x + 1 < width) error[3 * (i + width + 1) + c] += e * 1 / 48;
        }
      }
    }
  // Only the palette and the indices outlive the call.
  freeTree(_root);
  _root = nullptr;
}
