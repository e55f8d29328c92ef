#pragma once
// A placeholder in a level file: a transform that names a file and what the
// file holds. Loading replaces it by the file's object, or keeps it as the
// parent of geometry and other non-transform objects.
//
// eProxy keeps the loaded flag 0x10000; its dispatcher hands unanswered
// messages to its children.
#include "scene/Transform.h"

class eDrawContext;

class eProxy : public eTransform {
  E_DECLARE_CLASS(eProxy);

 public:
  enum : int32_t {
    PARTICLE = 0,
    HERO = 1,
    UNKNOWN = 2,
    ENEMY = 3,
    FLUFF = 4,
    GEOPROXY = 5,
    OBJECT = 6,
    kCategoryCount = 7,
  };
  // Set when the proxy's file yielded an object.
  static constexpr uint32_t NF_PROXY_LOADED = 0x10000;

  static int32_t dispatcher(eObject* object, eMsg* message);
  // The dump label of a category (" (unknown)" for values outside the table).
  static const char* categoryLabel(int32_t category);

  eProxy() = default;
  eProxy(const eProxy& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void dump(std::ostream& os, int32_t indent) override;
  // Hidden while the debug key 'S' is on.
  void outerDraw(eDrawContext& context) override;

  bool isLoaded() const { return _children.count > 0 && (_flags & NF_PROXY_LOADED); }
  // Drops leading backslashes while at least two characters remain.
  void stripLeadingBackslashes();

  eString _fileName;
  int32_t _category = 0;
};
