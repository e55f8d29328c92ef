/*
 * Places a node on a path. evaluate asks the percent controller for a percentage at the given time
 * and turns NaN into 0. It then asks the spline node for the point at that percentage. Clones
 * share both references, and serialize stores them in that same order.
 */
#include "anim/PathConstrainCtrl.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"

E_DEFINE_CLASS(ePathConstrainCtrl, "ePathConstrainCtrl", 0x9001FFF0, &eCtrl<ePoint3>::typeInfo, zeroFilled, noHandler)

int32_t ePathConstrainCtrl::nanMessagesLeft = 3;

ePathConstrainCtrl::ePathConstrainCtrl(const ePathConstrainCtrl& source, eCloner& cloner)
    : eCtrl<ePoint3>(source, cloner), _splineNode(source._splineNode), _percentCtrl(source._percentCtrl) {}

eObject* ePathConstrainCtrl::clone(eCloner& cloner) { return new ePathConstrainCtrl(*this, cloner); }

ePoint3 ePathConstrainCtrl::evaluate(float time) const {
  float percent = getPercent(time);
  // A NaN would pass every later comparison unnoticed, so it is replaced here before reaching the
  // spline.
  if (std::isnan(percent)) {
    if (nanMessagesLeft > 0) {
      --nanMessagesLeft;
      std::printf("life suxx... percentVal is NAN = %f\n", double(percent));
    }
    percent = 0;
  }
  return _splineNode ? _splineNode->getPoint(percent) : ePoint3();
}

void ePathConstrainCtrl::dump(std::ostream& os, int32_t indent) const {
  const eBezierSplineNode* node = _splineNode;
  // Prints the path's name, its address and its reference count, or an empty name and 0 without a
  // spline node.
  os << std::string(size_t(indent), ' ') << "[" << getTypeInfo()->name << "]: path: \""
     << (node ? node->getName().c_str() : "") << "\" " << static_cast<const void*>(node)
     << " / rc: " << (node ? node->refCount() : 0) << std::endl;
}

void ePathConstrainCtrl::serialize(eArchive& ar) {
  ar.serializeRef(_splineNode);
  ar.serializeRef(_percentCtrl);
}
