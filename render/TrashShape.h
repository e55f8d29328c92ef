#pragma once
// One-frame debug shapes (eTrashShape: colour, category; abstract; and
// eTrashBox, eTrashOBox, eTrashLine, eTrashSphere, eTrashCylinder,
// eTrashText3D): what debugging code queues on the trash manager to be drawn
// over the scene after the draw passes. Each draws in its colour in the view's
// modelview; all but texts in space (eTrashText3D, which draw whatever trash
// mode says) draw only in trash mode.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/math/Box3.h"
#include "core/math/Quat.h"
#include "render/DebugDraw.h"

class eTrashShape : public eRefCounter {
  E_DECLARE_CLASS(eTrashShape);

 public:
  virtual void draw() = 0;

  ePoint3 _colour{1, 1, 1};
  int32_t _category = 0;

 protected:
  // Whether trash mode was on at the manager's draw; the colour is set when it is.
  bool beginShape() const;
};

class eTrashBox : public eTrashShape {
  E_DECLARE_CLASS(eTrashBox);

 public:
  void draw() override;
  eBox3 _box{};
};

// A box in its own frame, placed by a rotation and a position.
class eTrashOBox : public eTrashShape {
  E_DECLARE_CLASS(eTrashOBox);

 public:
  void draw() override;
  eBox3 _box{};
  eQuat _rotation = eQuat::identity();
  ePoint3 _position;
};

class eTrashLine : public eTrashShape {
  E_DECLARE_CLASS(eTrashLine);

 public:
  void draw() override;
  ePoint3 _from;
  ePoint3 _to;
};

class eTrashSphere : public eTrashShape {
  E_DECLARE_CLASS(eTrashSphere);

 public:
  void draw() override;
  ePoint3 _centre;
  float _radius = 0;
};

// Upright, around its centre.
class eTrashCylinder : public eTrashShape {
  E_DECLARE_CLASS(eTrashCylinder);

 public:
  void draw() override;
  eWireCylinder _cylinder{0, 0, 0, 0, 0};
};

// Drawn whether trash mode is on or not.
class eTrashText3D : public eTrashShape {
  E_DECLARE_CLASS(eTrashText3D);

 public:
  void draw() override;
  eString _text;
  ePoint3 _position;
};
