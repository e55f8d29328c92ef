// A state's archive record and its copy.
#include <algorithm>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "jix/State.h"

namespace {

// The lists whose entries the walks and the state machine read must hold no null.
template <class T>
void refuseNulls(eArchive& ar, const TArray<eRef<T>>& list, const char* what, const eString& state) {
  for (T* item : list)
    if (!item) E_ARCHIVE_FATAL("archive %s: state %s holds a null %s.", ar.displayName(), state.c_str(), what);
}

}  // namespace

void State::serialize(eArchive& ar) {
  // Loading: the entry of this state, made before its body.
  const int32_t entry = ar.refTable().count - 1;
  ar.serialize(_default);
  if (ar.version() >= 123)
    ar.serialize(_terminal);
  else if (ar.isLoading())
    _terminal = false;
  ar.serializeString(_name);
  eObject* owner = _owner;
  ar.serializeObjectUncounted(&owner);
  if (ar.isLoading()) {
    if (owner && !owner->isKindOf(&State::typeInfo))
      E_ARCHIVE_FATAL("archive %s: state %s is owned by a %s.", ar.displayName(), _name.c_str(),
                      owner->getTypeInfo()->name);
    _owner = static_cast<State*>(owner);
  }
  ar.serializeRefArray(_children);
  ar.serializeInlineRefArray(_sections);
  ar.serializeInlineRefArray(_properties);
  ar.serializeRef(_enter);
  ar.serializeRef(_update);
  ar.serializeRef(_leave);
  ar.serializeRefArray(_whens);
  ar.serializeRefArray(_nodeRefs);
  ar.serializeString(_animName);
  ar.serialize(_animTrack);
  ar.serializeString(_animPrefix);
  // A load sets the depth only once the state is checked: until then -1
  // marks it as still being read.
  int32_t depth = _depth;
  ar.serialize(depth);
  ar.serializeRef(_extends);
  // Class id, name, instance and slot take at least 16 bytes.
  const int32_t n = ar.serializeCount(_gadgets, 16);
  for (int32_t i = 0; i < n; ++i) {
    GadgetDecl& decl = _gadgets[i];
    ar.serializeTypeInfo(decl.type);
    ar.serializeString(decl.name);
    ar.serializeRef(decl.shared);
    ar.serialize(decl.slot);
  }
  if (ar.isLoading()) checkLoaded(ar, entry, depth);
}

void State::checkLoaded(eArchive& ar, int32_t entry, int32_t depth) {
  const char* file = ar.displayName();
  const char* name = _name.c_str();
  refuseNulls(ar, _children, "child", _name);
  refuseNulls(ar, _sections, "section", _name);
  refuseNulls(ar, _properties, "property", _name);
  refuseNulls(ar, _whens, "when-clause", _name);
  refuseNulls(ar, _nodeRefs, "node reference", _name);
  for (const GadgetDecl& decl : _gadgets) {
    if (decl.slot < -1) E_ARCHIVE_FATAL("archive %s: state %s declares gadget slot %i.", file, name, decl.slot);
    if (decl.type && !decl.type->isKindOf(&Gadget::typeInfo))
      E_ARCHIVE_FATAL("archive %s: state %s declares %s, which is no gadget.", file, name, decl.type->name);
  }
  // The active path has one entry per depth, filled along the enclosing
  // states: depths run from 0 at the root, one more per enclosing state.
  if (depth < 0 || depth >= kMaxDepth) E_ARCHIVE_FATAL("archive %s: state %s at depth %i.", file, name, depth);
  if (!_owner && depth != 0) E_ARCHIVE_FATAL("archive %s: state %s without owner at depth %i.", file, name, depth);
  // A finished owner has checked all its children, and this was none of them.
  if (_owner == this || (_owner && _owner->_depth != -1))
    E_ARCHIVE_FATAL("archive %s: state %s is no child of its owner.", file, name);
  std::vector<State*> children;
  for (State* child : _children) {
    if (child->_owner != this || child->_depth != depth + 1)
      E_ARCHIVE_FATAL("archive %s: state %s is no proper child of %s.", file, child->_name.c_str(), name);
    children.push_back(child);
  }
  std::sort(children.begin(), children.end());
  if (std::adjacent_find(children.begin(), children.end()) != children.end())
    E_ARCHIVE_FATAL("archive %s: state %s holds a child twice.", file, name);
  // Every state read inside this one that names it as owner is one of its
  // children; the children themselves were all read inside it.
  size_t owned = 0;
  for (int32_t i = entry + 1; i < ar.refTable().count; ++i) {
    const eArchiveRefTable::Item* item = ar.refTable().get(i);
    if (item->kind != &eArchiveRefTable::kObjectKind) continue;
    const State* s = eKindCast<State>(static_cast<eObject*>(item->object));
    if (s && s->_owner == this) ++owned;
  }
  if (owned != children.size()) E_ARCHIVE_FATAL("archive %s: state %s owns states it does not hold.", file, name);
  // An inheritance chain must end.
  for (const State* s = _extends; s; s = s->_extends)
    if (s == this) E_ARCHIVE_FATAL("archive %s: state %s extends itself.", file, name);
  _depth = depth;
}

State::State(const State& source, eCloner& cloner)
    : eRefCounter(source, cloner),
      _default(source._default),
      _terminal(source._terminal),
      _name(source._name),
      _owner(cloner.cloneAs(source._owner)),
      _extends(const_cast<State*>(&source)),
      _enter(cloner.cloneAs(source._enter.get())),
      _update(cloner.cloneAs(source._update.get())),
      _leave(cloner.cloneAs(source._leave.get())),
      _animName(source._animName),
      _animTrack(source._animTrack),
      _animPrefix(source._animPrefix),
      _depth(source._depth) {
  ++IC;
  for (State* child : source._children) _children.append(cloner.cloneAs(child));
  for (When* when : source._whens)
    if (When* copy = cloner.cloneAs(when)) _whens.append(copy);
  for (StringSection* section : source._sections) _sections.append(cloner.cloneAs(section));
  for (Property* property : source._properties) _properties.append(cloner.cloneAs(property));
}

eObject* State::clone(eCloner& cloner) { return new State(*this, cloner); }
