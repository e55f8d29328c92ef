#pragma once
// The four kinds of emitter, which differ only in how the listener's place
// becomes a pan, a volume and an audible flag. Omni-directional ones
// (eSndEmiterOmni) fade between two radii, r1 and r2, against twice the
// listener distance; their pan is 0.3 x v.x^3 of the direction in the camera's
// frame (getApplicationObserver; none: the world's), drawn in towards the
// centre within 512; with '/' they draw two faint spheres, depth writes off.
// Directional ones (eSndEmiterDir) are the same, their two parameters only
// kept. Ambient ones (eSndEmiterAmb) are heard everywhere at full volume,
// centred, and box ones (eSndEmiterBox) fade between an oriented inner and
// outer box. forceMonoOutput gives pan 0.
#include "audio/Emitter.h"
#include "core/math/Point.h"

class eSndEmiterOmni : public eSndEmiter {
  E_DECLARE_CLASS(eSndEmiterOmni);

 public:
  eSndEmiterOmni() = default;
  eSndEmiterOmni(float r1, float r2) : _r1(r1), _r2(r2) {}
  eSndEmiterOmni(const eSndEmiterOmni& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  // The two spheres while '/' is on.
  void innerDraw(eDrawContext& ctx) override;
  // The radii are compared with twice the listener distance.
  bool computePanVolume(eSoundPan& record, float time) override;

  void setRadii(float r1, float r2) {
    _r1 = r1;
    _r2 = r2;
  }
  float getInnerRadius() const { return _r1; }
  float getOuterRadius() const { return _r2; }

 private:
  float _r1 = 1;
  float _r2 = 1;
};

// Heard as an omni-directional emitter; its two parameters are only kept.
class eSndEmiterDir : public eSndEmiterOmni {
  E_DECLARE_CLASS(eSndEmiterDir);

 public:
  eSndEmiterDir() = default;
  eSndEmiterDir(float r1, float parameter1, float r2, float parameter2)
      : eSndEmiterOmni(r1, r2), _parameter1(parameter1), _parameter2(parameter2) {}
  eSndEmiterDir(const eSndEmiterDir& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  void setParameters(float parameter1, float parameter2) {
    _parameter1 = parameter1;
    _parameter2 = parameter2;
  }
  float getParameter1() const { return _parameter1; }
  float getParameter2() const { return _parameter2; }

 private:
  float _parameter1 = 0;
  float _parameter2 = 0;
};

class eSndEmiterAmb : public eSndEmiter {
  E_DECLARE_CLASS(eSndEmiterAmb);

 public:
  eSndEmiterAmb() = default;
  eSndEmiterAmb(const eSndEmiterAmb& source, eCloner& cloner) : eSndEmiter(source, cloner) {}

  eObject* clone(eCloner& cloner) override;
  bool computePanVolume(eSoundPan& record, float time) override;
};

class eSndEmiterBox : public eSndEmiter {
  E_DECLARE_CLASS(eSndEmiterBox);

 public:
  eSndEmiterBox() = default;
  eSndEmiterBox(float innerX, float innerY, float innerZ, float outerX, float outerY, float outerZ)
      : _inner(innerX, innerY, innerZ), _outer(outerX, outerY, outerZ) {}
  eSndEmiterBox(const eSndEmiterBox& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  bool computePanVolume(eSoundPan& record, float time) override;

  void setExtents(float innerX, float innerY, float innerZ, float outerX, float outerY, float outerZ) {
    _inner = ePoint3(innerX, innerY, innerZ);
    _outer = ePoint3(outerX, outerY, outerZ);
  }
  const ePoint3& getInner() const { return _inner; }
  const ePoint3& getOuter() const { return _outer; }

 private:
  ePoint3 _inner{1, 1, 1};  // half-extents
  ePoint3 _outer{2, 2, 2};
};
