#pragma once
// Chooses at most 256 colours for an image of 32-bit pixels by median cut
// over red, green, blue and alpha, maps each pixel to its nearest palette
// colour through a k-d tree and spreads the remaining colour error to the
// neighbouring pixels (a third of the Floyd-Steinberg strength). One object
// per conversion.
#include <cstdint>

class eColorQuantizer {
 public:
  struct Node;
  struct Box {
    int32_t first = 0;  // histogram entries [first, end)
    int32_t end = 0;
    int32_t pixels = 0;
    uint16_t splits = 0;
    uint8_t min[4] = {};
    uint8_t max[4] = {};
    uint32_t volume = 0;
    int32_t index = 0;
    Node* leaf = nullptr;
    int32_t radius = 0;
  };
  struct Node {
    int32_t channel = 0;
    int32_t value = 0;
    Node* left = nullptr;
    Node* right = nullptr;
    Node* parent = nullptr;
    Box* box = nullptr;  // set exactly for leaves
  };
  struct Entry {
    uint32_t colour;
    int32_t count;
  };

  eColorQuantizer();
  ~eColorQuantizer();
  eColorQuantizer(const eColorQuantizer&) = delete;
  eColorQuantizer& operator=(const eColorQuantizer&) = delete;

  // pixels: width x height colours, red in the lowest byte.
  void quantize(const uint32_t* pixels, int32_t width, int32_t height, int32_t colours);

  int32_t _searchRadius = 0;
  uint32_t _bestDistance = 0;
  int32_t _bestIndex = 0;
  Entry* _histogram = nullptr;
  uint32_t* _palette = nullptr;  // 256 colours
  uint8_t* _indices = nullptr;   // one per pixel
  int32_t _width = 0;
  int32_t _height = 0;
  int32_t _distinctCount = 0;
  int32_t _wantedColours = 256;
  int32_t _boxCount = 0;
  int32_t _pixelCount = 0;
  Box _boxes[256];
  uint32_t _squares[256][256];
  Node* _root = nullptr;

 private:
  void computeBounds(Box& box);
  void split(Box& box);
  void search(const Node* node, const uint8_t* pixel);
  void freeTree(Node* node);
};
