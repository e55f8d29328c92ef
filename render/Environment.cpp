/*
 * Environments are groups that, while their subtree draws, claim OpenGL light slots for their
 * listed lights and put their fog into the draw context, then give both back so the enclosing
 * set-up is in force again. Infinite lights share one global counter over slots 0 to 2 and ranged
 * lights another over slots 3 to 7, so nested environments stack their lights onto those already
 * claimed. The node's alpha wraps the whole draw. The file also clones, archives and dumps the
 * light list and fog, answers one float message, and installs small functions into the level
 * hooks.
 */
#include "render/Environment.h"

#include <GL/gl.h>

#include <iostream>
#include <string>

#include "core/io/Archive.h"
#include "core/io/IndentStream.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "scene/LevelHooks.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eEnvironment, "eEnvironment", 0x3F800001, &eGroup::typeInfo, plain, eEnvironment::dispatcher)

eEnvironment::eEnvironment(const eString& name, eGroup* parent) : eGroup(name, parent) { ++liveEnvironments; }

eEnvironment::eEnvironment(const eEnvironment& source, eCloner& cloner)
    : eGroup(source, cloner), _emissive(source._emissive), _fog(cloner.cloneAs(source._fog.get())) {
  // Every constructor counts into liveEnvironments and the destructor counts out, so the counter
  // follows the live instances.
  ++liveEnvironments;
  for (eLight* light : source._lights) _lights.append(cloner.cloneAs(light));
}

eEnvironment::~eEnvironment() { --liveEnvironments; }

eObject* eEnvironment::clone(eCloner& cloner) { return new eEnvironment(*this, cloner); }

int32_t eEnvironment::dispatcher(eObject* object, eMsg* m) {
  // An enumeration message gets the one float message this class adds and still reaches the
  // group's dispatcher, which adds its own.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(m)) {
    e->enumMessage("setEmissiveColor", &eFloat::typeInfo);
    return eGroup::dispatcher(object, m);
  }
  // A float v makes the emissive colour grey (v, v, v, 1), e.g. 0.25 gives (0.25, 0.25, 0.25, 1);
  // the message counts as handled even without a float, and a null object falls through to the
  // group.
  if (object && m->is("setEmissiveColor")) {
    if (const float* v = refMsgFloat(m)) static_cast<eEnvironment*>(object)->_emissive = ePoint4(*v, *v, *v, 1);
    return 1;
  }
  return eGroup::dispatcher(object, m);
}

void eEnvironment::serialize(eArchive& ar) {
  eGroup::serialize(ar);
  ar.serializeRefArray(_lights);
  ar.serialize(_emissive);
  // Without the fog flag no fog is written, and a load drops any fog held before, so the flag and
  // the fog agree.
  if (!(_flags & NF_HAS_FOG)) {
    if (ar.isLoading()) _fog = nullptr;
    return;
  }
  if (ar.version() >= 120) {
    ar.serializeRef(_fog);
  } else {
    // Older files embed the fog's record here.
    if (ar.isLoading() || !_fog) _fog = new eFogEnv;
    _fog->serialize(ar);
  }
}

void eEnvironment::dump(std::ostream& os, int32_t indent) {
  const std::string pad(size_t(indent), ' ');
  os << pad << "* Environment" << describe() << "\n";
  // Lights are numbered from 1 in the dump; a null entry prints "null" and no name.
  for (int32_t i = 0; i < _lights.count; ++i) {
    eLight* light = _lights[i];
    os << pad << "  #" << i + 1 << ": " << (light ? light->getTypeInfo()->name : "null");
    if (light) os << " - \"" << light->getName().c_str() << "\"";
    os << "\n";
  }
  eGroup::dump(os, indent);
}

namespace {

// The environment's own draw: its lights and fog around its children.
void drawEnvironment(eEnvironment& env, eDrawContext& ctx) {
  // A group whose only child is disabled has nothing to draw, so the whole set-up is skipped.
  if (env._children.count == 1 && !(env._children[0]->_flags & NF_ENABLED)) return;
  const bool trace = isDebugKeyOn('^');
  if (trace) {
    theFrameDump << "eEnvironment::outerDraw(): \"" << env.getName().c_str() << "\", fog: " << (env._fog ? 1 : 0) << ", "
                 << env._lights.count << " lights." << eIndentStream::endl;
    theFrameDump.indent(2);
  }
  ++environmentsTraversed;
  // The enclosing environment and fog are saved and restored after the subtree; a null saved
  // environment marks this as the outermost one.
  eEnvironment* savedEnvironment = ctx.getEnvironment();
  eFogEnv* savedFog = ctx._fog;
  ctx.setEnvironment(&env);
  // Only the outermost environment switches lighting on, and not while debug key '(' is on; the
  // switch-off at the end happens whatever the key.
  if (!savedEnvironment && !isDebugKeyOn('(')) glEnable(GL_LIGHTING);

  lightsSetUp += env._lights.count;
  for (eLight* light : env._lights) {
    if (!light) continue;
    if (light->isInfinite()) {
      // The counter also counts lights past the three slots, so the decrements on the way out stay
      // balanced; e.g. with two already taken by an enclosing environment, the next light gets
      // slot 2 (GL_LIGHT2) and the one after is not applied and may warn.
      const int32_t slot = infiniteLightsInUse++;
      if (infiniteLightsInUse <= 3) {
        light->apply(ctx, slot);
        if (ctx.isLit()) glEnable(GL_LIGHT0 + GLenum(slot));
      } else if (warnInfiniteLights) {
        std::cout << "more than 3 infinity lights in hierarchy. env: " << env.getPath().c_str() << std::endl;
        warnInfiniteLights = false;
      }
    } else {
      // Ranged slots start at 3: the first ranged light takes GL_LIGHT3 and the fifth GL_LIGHT7,
      // while a sixth gets slot 8, is not applied and may print the one-time warning.
      const int32_t slot = 3 + rangedLightsInUse++;
      if (rangedLightsInUse <= 5) {
        glEnable(GL_LIGHT0 + GLenum(slot));
        light->apply(ctx, slot);
      } else if (warnRangedLights) {
        std::cout << "more than 5 lights with range in hierarchy. env: " << env.getPath().c_str() << std::endl;
        warnRangedLights = false;
      }
    }
  }
  const bool fogged = env._flags & eEnvironment::NF_HAS_FOG;
  if (fogged) {
    ++fogsApplied;
    ctx.setFog(env._fog);
  }

  // The children draw here, between set-up and teardown, so every node beneath sees these lights
  // and this fog.
  env.eGroup::innerDraw(ctx);

  // Each decrement gives back one slot this environment took, and a value under the limit means
  // that slot was enabled. Walking the list again therefore disables exactly the slots enabled
  // above, under the same isLit condition for infinite ones.
  if (fogged) ctx.setFog(savedFog);
  for (eLight* light : env._lights) {
    if (!light) continue;
    if (light->isInfinite()) {
      if (--infiniteLightsInUse < 3 && ctx.isLit()) glDisable(GL_LIGHT0 + GLenum(infiniteLightsInUse));
    } else if (--rangedLightsInUse < 5) {
      glDisable(GL_LIGHT3 + GLenum(rangedLightsInUse));
    }
  }
  ctx.setEnvironment(savedEnvironment);
  if (!savedEnvironment) glDisable(GL_LIGHTING);
  if (trace) theFrameDump.indent(-2);
}

}  // namespace

// The environment's draw takes the place of the node's inner draw, so the
// node's alpha wraps it as it wraps any other: faded out to 0 (the camera's
// steering icon at rest) nothing of it is drawn.
void eEnvironment::outerDraw(eDrawContext& ctx) {
  // Full alpha draws at once without touching the material; an alpha of 0, below 0 or NaN draws
  // nothing.
  if (_alpha == 1) {
    drawEnvironment(*this, ctx);
    return;
  }
  if (!(_alpha > 0)) return;
  // The node's alpha multiplies the alpha in force, e.g. 0.8 inherited and 0.5 here give 0.4 for
  // the subtree's diffuse, and the inherited value is resent afterwards.
  const float saved = currentAlpha;
  currentAlpha = currentDiffuse[3] = saved * _alpha;
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, currentDiffuse);
  drawEnvironment(*this, ctx);
  currentAlpha = currentDiffuse[3] = saved;
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, currentDiffuse);
}

namespace {
eEnvironment* asEnvironment(eNode* node) { return eKindCast<eEnvironment>(node); }

// True only for an environment that lists at least one omni light.
bool hasOmniLight(eNode* node) {
  if (eEnvironment* env = asEnvironment(node))
    for (eLight* light : env->_lights)
      if (eKindCast<eOmniLight>(light)) return true;
  return false;
}

int32_t lightCount(eNode* node) {
  eEnvironment* env = asEnvironment(node);
  return env ? env->_lights.count : 0;
}

eGroup* newEnvironment() { return new eEnvironment; }

eNode* newDirectionalLight(const eString& name, eGroup* parent, const ePoint3& direction, const ePoint4& diffuse,
                           const ePoint4& ambient) {
  eDirectionalLight* light = new eDirectionalLight(name, parent);
  light->_direction = direction;
  light->_diffuse = diffuse;
  light->_ambient = ambient;
  return light;
}

// A light is added only when both nodes are of the right kinds; anything else is ignored.
void addLight(eNode* environment, eNode* light) {
  eEnvironment* env = asEnvironment(environment);
  eLight* added = eKindCast<eLight>(light);
  if (env && added) env->_lights.append(added);
}

void copyFog(eNode* from, eNode* to) {
  eEnvironment* source = asEnvironment(from);
  eEnvironment* target = asEnvironment(to);
  // The target then holds the same fog object as the source, not a copy.
  if (source && target) target->_fog = source->_fog;
}

// Detaches a directional light's target and hands it back, leaving the light on its last stored
// direction; any other node gives null.
eRef<eNode> takeLightAim(eNode* node) {
  eDirectionalLight* light = eKindCast<eDirectionalLight>(node);
  if (!light) return nullptr;
  eRef<eNode> aim = light->_target;
  light->_target = nullptr;
  return aim;
}
}  // namespace

void installEnvironmentHooks() {
  theLevelHooks.hasOmniLight = hasOmniLight;
  theLevelHooks.lightCount = lightCount;
  theLevelHooks.newEnvironment = newEnvironment;
  theLevelHooks.newDirectionalLight = newDirectionalLight;
  theLevelHooks.addLight = addLight;
  theLevelHooks.copyFog = copyFog;
  theLevelHooks.takeLightAim = takeLightAim;
}
