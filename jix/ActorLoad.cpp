// Making actors from scripts and archives, and binding their scripts.
#include <cstring>

#include "anim/Track.h"
#include "core/io/Paths.h"
#include "core/lang/Exception.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/ScriptError.h"
#include "scene/Cache.h"
#include "scene/XRef.h"
#include "scene/proxies.h"

namespace {

// On a cache miss compileScript builds the entry under the name; the result is null when the
// cached object is no Namespace.
eRef<Namespace> compiledScript(const eString& name) {
  eRef<eRefCounter> cached = Cache::getShared(name, compileScript);
  return eRef<Namespace>(eKindCast<Namespace>(cached.get()));
}

}  // namespace

eRef<eRefCounter> Actor::load(const char* name) {
  const eString text(name);
  // A name without ".def" that does not start with "?" is an archive path below the build path.
  if (!std::strstr(name, ".def") && name[0] != '?') {
    eRef<eRefCounter> object;
    try {
      object = loadSceneArchive((getBuildPath() + text).c_str());
    } catch (const eFileNotFoundException&) {
      // A missing file reads nothing, like an empty one.
    }
    // A missing file and a null object both end in a script fatal.
    if (!object) scriptFatal("Actor", 575, "%s: actor not found", name);
    return object;
  }
  eRef<Namespace> script = compiledScript(text);
  const char* mesh = script->getString("misc.mesh", nullptr);
  const bool xref = script->getBool("misc.xref", false) && !noXRefs;
  eRef<Actor> actor;
  // No mesh, or an external mesh that "-noxrefs" does not override: a new actor. An external mesh
  // is attached and plays track 0.
  if (!mesh || xref) {
    actor = new Actor;
    if (mesh) {
      actor->attachChild(makeXRef(getBuildPath() + mesh + ".ar"), -1);
      actor->startTrackId(0, 0);
    } else {
      // Free-running time over an empty interval: scripts without animation.
      actor->addTrack(new eTrack(eString("default"), 0, 0, LT_QUARTZ));
      actor->play(0, 0, 0);
    }
  } else if (script->getBool("misc.createActor", false)) {
    actor = new Actor;
    eRef<eRefCounter> group = Cache::getPrivate(eString(mesh) + ".ar", loadGeoProxy);
    if (eNode* node = eKindCast<eNode>(group.get())) actor->attachChild(node, -1);
    actor->startTrackId(0, 0);
  } else {
    // Otherwise the mesh archive must hold an Actor; "a/b" reads build path + "a/b.ea", "b" reads
    // "b.ar".
    const bool hasFolder = std::strchr(mesh, '\\') || std::strchr(mesh, '/');
    const eString file = getBuildPath() + mesh + (hasFolder ? ".ea" : ".ar");
    eRef<eRefCounter> object = Cache::getPrivate(file, loadSceneArchive);
    actor = eKindCast<Actor>(object.get());
    if (!actor) scriptFatal("Actor", 623, "%s / %s: actor not found", name, file.c_str());
  }
  // Every branch ends the same way: the script name as given, the node name from the script, and
  // the script bound.
  actor->_scriptName = text;
  actor->setName(script->_name);
  actor->bindScript(script);
  return eRef<eRefCounter>(actor.get());
}

void Actor::loadScript() {
  if (_scriptName.isEmpty()) return;
  bindScript(compiledScript(_scriptName));
  // Cleared so that the next begin runs the script's begin again.
  _flags &= ~NF_BEGUN;
}

void Actor::bindScript(Namespace* script) {
  // The same script keeps its current instances and nodes.
  if (script == _script) return;
  // The collision gadget goes with the other instances.
  _collision = nullptr;
  _gadgets.clear();
  _nodes.clear();
  _script = script;
  if (!script) return;
  // Both tables get exactly the script's slot counts, null-filled, before the visitor fills the
  // gadget slots.
  _nodes.appendRepeated(nullptr, script->_nodeRefSlots);
  _gadgets.appendRepeated(eRef<Gadget>(), script->_gadgetSlots);
  CreateGadgetsFromNamespace create(_gadgets);
  script->accept(&create);
}
