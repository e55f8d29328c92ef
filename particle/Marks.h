#pragma once
// Ribbon marks: the trail gadgets that level scripts and the hero's script
// declare (eMarks, and eIceCubeMarks with its sampling period) and the
// vertex modifier class registered with them. They keep their whole script
// vocabulary and the two end points the hero's movement hands over in place
// of the ribbon's bones, and draw nothing: begin only attaches the gadget,
// no node is added and no modifier is ever put on a geometry. Scripts and
// archives that name them load and run unchanged. Main thread only.
//
// eIceCubeMarks declares its "samplingPeriod" first. The vocabulary: the bone,
// segment and texture names as per-instance string properties, the typed
// properties with their fields, the "MATERIAL_*" constants; "reset",
// "makeInvisible", "makeVisible" answered 1; setAlternatePos takes the end
// points. eMarkModifier is registered only (no record fields, apply leaves the
// set alone). installRibbonHooks (run by registerParticleClasses) fills the
// effects seam's setRibbonEnds (a gadget of another class is left alone). Seeds
// fuzz/corpus/archive/particle-marks-clock, particle-mark-modifier.
#include <cstdint>

#include "core/math/Point.h"
#include "jix/Gadget.h"
#include "scene/Modifier.h"

class eMarks : public Gadget {
  E_DECLARE_CLASS(eMarks);

 public:
  // Blend modes of "blendMode", as its named constants.
  enum : int32_t { MATERIAL_OPAQUE = 0, MATERIAL_BLEND = 1, MATERIAL_ADDITIVE = 2 };

  // The properties (the bone, segment and texture names stored by the
  // script system), the blend-mode constants, and "reset", "makeInvisible"
  // and "makeVisible", each answered as handled.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The ribbon's world end points from now on (the hero's movement).
  void setAlternatePos(ePoint3 first, ePoint3 second);

  int32_t _blendMode = MATERIAL_OPAQUE;
  float _fadeOutFactor = 0.1f;
  float _innerAlpha = 1;
  float _outerAlpha = 1;
  float _scaleOutFactor = 0;
  float _timeToStart = 0;
  float _totalTime = 0;
  bool _useAlternatePos = false;
  ePoint3 _alternatePos1;
  ePoint3 _alternatePos2;
};

class eIceCubeMarks : public eMarks {
  E_DECLARE_CLASS(eIceCubeMarks);

 public:
  // "samplingPeriod", then the vocabulary of eMarks.
  static int32_t dispatcher(eObject* object, eMsg* message);

  float _samplingPeriod = 10;
};

// The ribbon's vertex modifier: registered so that archives naming it load;
// no record fields, and never attached, so it leaves a set as it is.
class eMarkModifier : public eModifier {
  E_DECLARE_CLASS(eMarkModifier);

 public:
  void apply(eGeoSet*) override {}
};

// Hands the hero's ribbon end points to the marks gadget (the effects seam).
void installRibbonHooks();
