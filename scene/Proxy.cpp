/*
 * Gives eProxy its class registration, cloning, archive I/O, text dump and drawing. It also
 * provides a dispatcher that passes messages the group level leaves unanswered to the proxy's
 * children.
 */
#include "scene/Proxy.h"

#include "core/io/Archive.h"
#include "core/lang/Msg.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(eProxy, "eProxy", 0x13454032, &eTransform::typeInfo, plain, eProxy::dispatcher)

int32_t eProxy::dispatcher(eObject* object, eMsg* message) {
  const int32_t r = eGroup::dispatcher(object, message);
  // A result of -1 means unanswered. Bubbled messages and null objects stop here.
  if (r != -1 || !object || eNode::isBubbledMessage(message)) return r;
  // A loaded proxy answers for the object under it.
  eProxy* proxy = static_cast<eProxy*>(object);
  for (int32_t i = 0; i < proxy->_children.count; ++i) {
    // Children are asked in order, and the first answer other than -1 is returned; later children
    // are not asked.
    const int32_t c = proxy->_children[i]->handleMessage(message);
    if (c != -1) return c;
  }
  return -1;
}

const char* eProxy::categoryLabel(int32_t category) {
  static const char* const labels[kCategoryCount] = {" (particle)", " (hero)",      " (unknown)", " (enemy)",
                                                     " (fluff)",    " (geoproxy)", " (object)"};
  // Negative categories and those from kCategoryCount upward fall back to the unknown label.
  return category >= 0 && category < kCategoryCount ? labels[category] : " (unknown)";
}

eProxy::eProxy(const eProxy& source, eCloner& cloner)
    : eTransform(source, cloner), _fileName(source._fileName), _category(source._category) {}

eObject* eProxy::clone(eCloner& cloner) { return new eProxy(*this, cloner); }

void eProxy::serialize(eArchive& ar) {
  eTransform::serialize(ar);
  ar.serializeString(_fileName);
  ar.serialize(_category);
  // Older files stored collision flags on unloaded proxies that meant nothing.
  if (ar.isLoading() && ar.version() < 127 && !isLoaded()) _noCollide = 0;
}

void eProxy::dump(std::ostream& os, int32_t indent) {
  os << eString(' ', indent) << "& eProxy: " << _name << ", " << "target file: " << _fileName << ' '
     << categoryLabel(_category) << std::endl;
  eTransform::dump(os, indent);
}

void eProxy::stripLeadingBackslashes() {
  // For example, "\\x" becomes "x". A name made only of backslashes keeps its last one, because
  // the loop stops when one character remains.
  int32_t n = 0;
  while (_fileName.length() - n >= 2 && _fileName[n] == '\\') ++n;
  if (n) _fileName = _fileName.mid(n, _fileName.length() - n);
}

void eProxy::outerDraw(eDrawContext& context) {
  // Returning before the base call skips this proxy and everything drawn under it.
  if (isDebugKeyOn('S')) return;
  eTransform::outerDraw(context);
}
