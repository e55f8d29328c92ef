// The one-line description and the debug dump of nodes.
#include "collision/ALBox.h"
#include "scene/DebugKeys.h"
#include "scene/Node.h"

// Builds one line: the type and name in quotes, then slash-separated fields inside brackets. A set
// flag shows its letters and a clear flag shows underscores. The line ends with the reference
// count, and with the alpha only when it is not 1.
eString eNode::describe() {
  eString s = eString::format("[%s]: \"%s\"", getTypeInfo()->name, _name.c_str());
  s += _albox ? "[+/" : "[-/";
  s += (_flags & NF_VISIBLE) ? "V/" : "H/";
  s += hasCollision() ? "C" : "_";
  s += eString::format("{[0x%04X]", unsigned(_noCollide));
  static const struct {
    uint16_t bit;
    char letter;
  } kCategories[] = {{0x20, 'H'}, {0x10, 'S'}, {0x08, 'C'}, {0x40, 'E'}, {0x80, 'O'}};
  // A category's letter is shown when its bit is clear, that is, when the category collides with
  // the node. With a no-collide word of 255 all five show '_'.
  for (const auto& c : kCategories) s += (_noCollide & c.bit) ? '_' : c.letter;
  s += "}/";
  s += (_flags & NF_ENABLED) ? "E/" : "D/";
  s += (_flags & NF_WORLD_CHANGED) ? "WSD/" : "_/";
  s += (_flags & NF_BOUND_DIRTY) ? "SD/" : "__/";
  s += (_flags & NF_STATIC_BOUND) ? "SS/" : "__/";
  s += (_flags & NF_NO_VFC) ? "NoVFC/" : "_/";
  s += (_flags & NF_PASS1) ? "D1/" : "_/";
  s += (_flags & NF_PASS2) ? "D2/" : "_/";
  s += (_flags & NF_PASS3) ? "D3/" : "_/";
  s += (_flags & NF_UPDATED) ? "U/" : "_/";
  s += (_flags & NF_NO_COMMIT) ? "T" : "_";
  s += eString::format("] / rc=%i", refCount());
  if (_alpha != 1) s += eString::format(" / alpha=%.2f", double(_alpha));
  return s;
}

void eNode::dump(std::ostream& os, int32_t indent) {
  const std::string pad(size_t(indent), ' ');
  os << pad << "+ Node" << describe() << "\n";
  if (isDebugKeyOn(':')) {
    // Reading the bound here recomputes it when dirty, so a dump can change the cached sphere.
    const eSphere& s = getBoundSphere();
    os << pad << "   .sphBound: " << "(" << s.centre.x << ", " << s.centre.y << ", " << s.centre.z << ")" << s.radius
       << "\n";
  }
}
