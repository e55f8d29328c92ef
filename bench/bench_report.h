#pragma once
// The table every benchmark prints: for each case the engine's figure, the
// baseline's, how many times faster the engine is, and whether both sides
// gave the same answer. A baseline is a peer (a library doing the same job
// on the same input) or a floor (a plain loop doing the job or a part of it
// without the engine's generality: a lower bound on the cost, so its ratio
// is no speed result).
// main returns exitCode(): non-zero when any case disagreed.
#include <cstdio>
#include <cstdlib>

class BenchReport {
 public:
  enum Kind { kPeer, kFloor };

  BenchReport(Kind kind, const char* baseline) : _kind(kind) {
    std::printf("%s: %s\n", kind == kPeer ? "peer" : "floor (a lower bound, not a peer)", baseline);
    std::printf("speed: the engine's rate over the baseline's (above 1, the engine is faster)\n");
    std::printf("%-40s %12s %12s %9s  %s\n", "case", "engine", kind == kPeer ? "peer" : "floor", "speed", "agreed");
  }

  // Figures where more is faster (work per second).
  void rate(const char* name, const char* unit, double engine, double baseline, bool agreed) {
    row(name, unit, engine, baseline, engine / baseline, agreed);
  }
  // Figures where less is faster (time per piece of work).
  void time(const char* name, const char* unit, double engine, double baseline, bool agreed) {
    row(name, unit, engine, baseline, baseline / engine, agreed);
  }

  int exitCode() const {
    if (_disagreed) std::printf("FAILED: %d case(s) disagreed with the %s\n", _disagreed, _kind == kPeer ? "peer" : "floor");
    return _disagreed ? 1 : 0;
  }

 private:
  void row(const char* name, const char* unit, double engine, double baseline, double speed, bool agreed) {
    char label[96];
    std::snprintf(label, sizeof label, "%s (%s)", name, unit);
    std::printf("%-40s %12.4g %12.4g %8.3gx  %s\n", label, engine, baseline, speed, agreed ? "yes" : "NO");
    _disagreed += !agreed;
  }

  Kind _kind;
  int _disagreed = 0;
};

// The n-th command-line argument as a positive count, or `fallback` when it
// is absent; anything else ends the program with its usage line.
inline int sizeArgument(int argc, char** argv, int n, int fallback, const char* usage) {
  if (argc <= n) return fallback;
  char* end = nullptr;
  const long v = std::strtol(argv[n], &end, 10);
  if (*end != 0 || v <= 0 || v > 1 << 30) {
    std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
    std::exit(2);
  }
  return int(v);
}
