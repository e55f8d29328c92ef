// The level set-up of the shadow manager: the subtrees that hold casting
// actors move behind the manager, so the actors are drawn after the stencil
// pass and never darken themselves; groups holding both receivers and
// casters are split into a copy of the group for the receivers (before the
// manager) and the group itself for the casters (after it).
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/io/FileUtil.h"
#include "jix/Actor.h"
#include "render/Environment.h"
#include "render/SceneDump.h"
#include "render/ShadowCaster.h"
#include "render/ShadowManager.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"

namespace {

// Written before the fatal error of a group that cannot be split: the
// message and the whole scene (in the save folder).
const char* const kDeadLogName = "sv_dead_log.esd";

bool isVisibilityGroup(const eNode* node) {
  return node->getName().startsWith("VS-") || node->getName().startsWith("#vs");
}

class HierarchySplit {
 public:
  explicit HierarchySplit(std::vector<Actor*> pending) : _pending(std::move(pending)) {}

  bool done() const { return _pending.empty(); }
  // The first actor still to place, out of the list (the last moves into its place).
  Actor* takeFirst() {
    _actor = _pending.front();
    _pending.front() = _pending.back();
    _pending.pop_back();
    return _actor;
  }

  // Moves the children of g that draw in pass 1 and hold no pending actor
  // (keep excepted) into a copy of g right after it, unless all or none do.
  // Pending actors met are placed by this split; child groups holding one
  // are split first, their copies then met like any other child.
  void split(eGroup* g, const eNode* keep) {
    if (g->childCount() == 0) return;
    std::vector<eNode*> marked;
    bool allMarked = true;
    for (int32_t i = 0; i < g->childCount(); ++i) {
      eNode* child = g->childAt(i);
      if (child == keep) {
        allMarked = false;
      } else if (takePending(child)) {
        allMarked = false;
      } else if (eGroup* group = eKindCast<eGroup>(child); group && holdsPending(group)) {
        split(group, group);
        allMarked = false;
      } else if (child->hasFlag(NF_PASS1)) {
        marked.push_back(child);
      } else {
        allMarked = false;
      }
    }
    if (marked.empty() || allMarked) return;
    eGroup* parent = g->getParent();
    eGroup* copy = siblingCopy(g);
    parent->attachChild(copy, parent->indexOfChild(g) + 1);
    for (eNode* child : marked) copy->attachChild(child, -1);
  }

 private:
  bool takePending(const eNode* node) {
    const auto found = std::find(_pending.begin(), _pending.end(), node);
    if (found == _pending.end()) return false;
    *found = _pending.back();
    _pending.pop_back();
    return true;
  }
  bool isPending(const eNode* node) const { return std::find(_pending.begin(), _pending.end(), node) != _pending.end(); }
  // Depth first; an actor that is not pending is not looked into.
  bool holdsPending(eGroup* group) const {
    if (eKindCast<Actor>(group)) return false;
    for (int32_t i = 0; i < group->childCount(); ++i) {
      eNode* child = group->childAt(i);
      if (isPending(child)) return true;
      if (eGroup* inner = eKindCast<eGroup>(child); inner && holdsPending(inner)) return true;
    }
    return false;
  }

  // An empty group of g's exact class (environment, group, transform or
  // proxy) with g's name, switches, collision, alpha and class data.
  eGroup* siblingCopy(eGroup* g) {
    eGroup* copy = nullptr;
    const eTypeInfo* type = g->getTypeInfo();
    if (type == &eEnvironment::typeInfo) {
      const eEnvironment* source = static_cast<eEnvironment*>(g);
      eEnvironment* env = new eEnvironment;
      env->_flags = (env->_flags & ~eEnvironment::NF_HAS_FOG) | (source->_flags & eEnvironment::NF_HAS_FOG);
      env->_fog = source->_fog;
      env->_lights = source->_lights;
      copy = env;
    } else if (type == &eGroup::typeInfo) {
      copy = new eGroup;
    } else if (type == &eTransform::typeInfo || type == &eProxy::typeInfo) {
      eTransform* transform = nullptr;
      if (type == &eProxy::typeInfo) {
        const eProxy* source = static_cast<eProxy*>(g);
        eProxy* proxy = new eProxy;
        proxy->_fileName = source->_fileName;
        proxy->_category = source->_category;
        proxy->_flags = (proxy->_flags & ~eProxy::NF_PROXY_LOADED) | (source->_flags & eProxy::NF_PROXY_LOADED);
        transform = proxy;
      } else {
        transform = new eTransform;
      }
      const eTransform* source = static_cast<eTransform*>(g);
      transform->_local = source->_local;
      transform->_world = source->_world;
      transform->setSRPCtrl(source->getSRPCtrl());
      copy = transform;
    } else {
      selfShadowingProblem(g);
    }
    copy->setName(g->getName());
    constexpr uint32_t kCopied = NF_VISIBLE | NF_ENABLED | NF_UPDATED;
    copy->_flags = (copy->_flags & ~kCopied) | (g->_flags & kCopied);
    copy->setNoCollideFlags(g->_noCollide);
    copy->setAlpha(g->_alpha);
    copy->setAlphaCtrl(g->_alphaCtrl);
    return copy;
  }

  [[noreturn]] void selfShadowingProblem(eGroup* g) {
    const eString actor = _actor->getPath(), node = g->getPath();
    const char* className = g->getTypeInfo()->name;
    std::ostringstream log;
    log << "self shadowing problem. actor: " << actor.c_str() << " (node: " << className << " " << node.c_str()
        << ").\n";
    dumpScene(eScene::getCurrent(), log);
    const std::string text = log.str();
    writeFile(kDeadLogName, text.data(), int32_t(text.size()));
    E_FATAL("self shadowing problem. actor: %s (node: %s %s).", actor.c_str(), className, node.c_str());
  }

  std::vector<Actor*> _pending;
  Actor* _actor = nullptr;  // the actor being placed
};

bool isAncestor(const eNode* group, const eNode* node) {
  for (const eNode* a = node->getParent(); a; a = a->getParent())
    if (a == group) return true;
  return false;
}

}  // namespace

void eShadowManager::setupHierarchy() {
  eScene* scene = eScene::getCurrent();
  eGroup* root = scene;
  if (eGroup* env = eKindCast<eGroup>(scene->findChild(eString("global_env")))) root = env;

  std::vector<Actor*> pending;
  for (int32_t i = 0; i < _casters.count; ++i) {
    Actor* owner = _casters[i]->_owner;
    if (!owner || std::find(pending.begin(), pending.end(), owner) != pending.end()) continue;
    if (owner->_script && owner->_script->getBool("misc.xref", false)) continue;
    pending.push_back(owner);
  }
  if (pending.empty()) return;

  HierarchySplit split(std::move(pending));
  std::vector<eNode*> tops;
  while (!split.done()) {
    Actor* actor = split.takeFirst();
    if (!isAncestor(root, actor))
      E_FATAL("%s: shadow caster <%s> located outside hierarchy <%s>.", _name.c_str(), actor->getPath().c_str(),
              root->getPath().c_str());
    eNode* prev = actor;
    for (eGroup* g = actor->getParent(); g != root; g = g->getParent()) {
      split.split(g, prev);
      prev = g;
    }
    tops.push_back(prev);
  }

  // Root's children: receivers of pass 1, the manager, the tops in their
  // order, then the children without pass 1.
  std::sort(tops.begin(), tops.end(),
            [root](const eNode* a, const eNode* b) { return root->indexOfChild(a) < root->indexOfChild(b); });
  const int32_t last = root->indexOfChild(tops.back());
  int32_t e = root->childCount() - 1;
  while (e > last && !root->childAt(e)->hasFlag(NF_PASS1)) --e;
  int32_t count = int32_t(tops.size()), insert = e;
  const int32_t managerIndex = e - count + 1;
  if (e == last) {
    // The last top stays where it is.
    --count;
    --insert;
  }
  for (int32_t i = count - 1; i >= 0; --i) {
    const eRef<eNode> top = tops[size_t(i)];
    top->detachFromParent();
    root->attachChild(top, insert--);
  }
  root->attachChild(this, managerIndex);
  placed();

  for (int32_t i = 0; i < _casters.count; ++i) {
    eShadowCaster* caster = _casters[i];
    eNode* group = caster->_owner ? caster->_owner->getParent() : nullptr;
    while (group && group->getParent() && !isVisibilityGroup(group)) group = group->getParent();
    caster->_visibilityGroup = group;
  }
  if (!_begin) _begin = new eShadowCtrl(true);
  if (!_end) _end = new eShadowCtrl(false);
}
