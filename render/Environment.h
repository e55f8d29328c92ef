#pragma once
// A group that lights and fogs its subtree (eEnvironment;
// installEnvironmentHooks): its lights (its light list) take OpenGL slots and
// its fog (under node flag 0x1000, embedded before version 120) is applied
// while the subtree draws, and both are given back after; outerDraw sets them
// up around its subtree, inside the node's alpha as any inner draw: at alpha 0
// nothing is drawn. Nested environments add their lights to those of the
// enclosing ones. An emissive colour and "setEmissiveColor".
#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "core/math/Point.h"
#include "render/FogEnv.h"
#include "render/Light.h"
#include "scene/Group.h"

class eEnvironment : public eGroup {
  E_DECLARE_CLASS(eEnvironment);

 public:
  // Node flag: the environment carries a fog.
  static constexpr uint32_t NF_HAS_FOG = 0x1000;

  static int32_t dispatcher(eObject* object, eMsg* message);

  TArray<eRef<eLight>> _lights;
  ePoint4 _emissive{0, 0, 0, 1};
  eRef<eFogEnv> _fog;

  eEnvironment() : eEnvironment(eString("UntitledEnvironment")) {}
  explicit eEnvironment(const eString& name, eGroup* parent = nullptr);
  eEnvironment(const eEnvironment& source, eCloner& cloner);
  ~eEnvironment() override;

  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;
  void dump(std::ostream& os, int32_t indent) override;
  void outerDraw(eDrawContext& ctx) override;
};

// Installs the level-assembly hooks that environments and lights answer.
void installEnvironmentHooks();
