/*
 * Implements the script root's copy, its archive record and its lifecycle, plus the two tree walks
 * that bind a script to an actor. serialize reads the slot counts and path texts. checkLoaded then
 * makes sure every slot a state names fits those counts, so actors can index their tables by slot.
 * begin first refills an archived script's tokens, once. Then begin, end and restart each run
 * NotifyComponentsAction over the tree. CreateGadgetsFromNamespace fills an actor's gadget table
 * by slot.
 */
#include "jix/Namespace.h"

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "jix/Actor.h"
#include "jix/AutomationFixer.h"
#include "jix/CodeSlotCheck.h"
#include "jix/PropertyCompleter.h"
#include "jix/ScriptError.h"
#include "scene/Scene.h"

// Its messages are a state's.
E_DEFINE_CLASS(Namespace, "Namespace", 0x07EA0001, &State::typeInfo, zeroFilled, State::dispatcher)

Namespace::Namespace() = default;

// A root has depth 0. The slot check passes over states whose depth is still negative.
Namespace::Namespace(const eString& name) : State(name, nullptr) { _depth = 0; }

// _needsFixup is carried over, so a clone of an archived script that has not yet begun still
// refills its tokens at its own first begin.
Namespace::Namespace(const Namespace& source, eCloner& cloner)
    : State(source, cloner),
      _super(source._super),
      _sourceName(source._sourceName),
      _persistent(source._persistent),
      _needsFixup(source._needsFixup),
      _gadgetSlots(source._gadgetSlots),
      _nodeRefSlots(source._nodeRefSlots),
      _masks(source._masks) {}

Namespace::~Namespace() = default;

eObject* Namespace::clone(eCloner& cloner) { return new Namespace(*this, cloner); }

void Namespace::serialize(eArchive& ar) {
  // Versions below 137 are fatal, so nothing below has to handle an older layout.
  if (ar.version() < 137) scriptFatal("Namespace", 40, "Namespace::serialize(): not supported.");
  // _beingRead covers the whole record, including the inherited State part. It is cleared just
  // before checkLoaded runs.
  if (ar.isLoading()) _beingRead = true;
  State::serialize(ar);
  ar.serializeRef(_super);
  ar.serialize(_persistent);
  ar.serialize(_gadgetSlots);
  ar.serialize(_nodeRefSlots);
  // The count is handled first, then each path string in turn. checkLoaded later requires this
  // count to equal _nodeRefSlots.
  const int32_t n = ar.serializeCount(_masks, 4);
  for (int32_t i = 0; i < n; ++i) ar.serializeString(_masks[i]);
  if (ar.isLoading()) {
    // The record holds no source file name. The loaded tokens still need the fixup that begin
    // performs.
    _sourceName = eString();
    _needsFixup = true;
    _beingRead = false;
    // Runs right after this record is read, so ar.offset() still measures how much of the file
    // holds declarations read so far.
    checkLoaded(ar);
  }
}

void Namespace::checkLoaded(eArchive& ar) {
  const char* file = ar.displayName();
  const char* name = _name.c_str();
  // Negative counts are fatal before any table is sized from them. For example, 100 gadget slots
  // then require ar.offset() to be at least 1600.
  if (_gadgetSlots < 0 || _nodeRefSlots < 0)
    E_ARCHIVE_FATAL("archive %s: script %s has %i gadget and %i node slots.", file, name, _gadgetSlots,
                    _nodeRefSlots);
  // Each slot belongs to a declaration read before the count, and a
  // declaration takes at least 16 bytes: binding must not make a table the
  // file could never fill.
  if (int64_t(_gadgetSlots) * 16 > ar.offset())
    E_ARCHIVE_FATAL("archive %s: script %s has %i gadget slots, more than its declarations can fill.", file, name,
                    _gadgetSlots);
  // Every node slot needs its path text, because linking and NodeRef::dump read _masks by slot.
  if (_masks.count != _nodeRefSlots)
    E_ARCHIVE_FATAL("archive %s: script %s has %i node slots and %i paths.", file, name, _nodeRefSlots, _masks.count);
  // Catches a chain of _super links that leads back to this script, at any depth.
  for (const Namespace* s = _super; s; s = s->_super)
    if (s == this) E_ARCHIVE_FATAL("archive %s: script %s extends itself.", file, name);
  // Every slot a state of the tree or of its inherited chains names lies in
  // the actor's tables. A state still being read (its depth not yet set) is
  // passed over: the tables are indexed with bounds checks at run time.
  struct SlotCheck : StateAction {
    const Namespace* script;
    const char* file;
    CodeSlotCheck* code;
    // Called for each state of the tree. forInheritedChain also brings in the states each one
    // extends.
    void visit(State* state) override {
      state->forInheritedChain([this](State* s) {
        if (s->_depth < 0) return;
        const char* name = s->_name.c_str();
        for (const GadgetDecl& decl : s->_gadgets)
          if (decl.slot < 0 || decl.slot >= script->_gadgetSlots)
            E_ARCHIVE_FATAL("archive %s: state %s declares gadget slot %i of %i.", file, name, decl.slot,
                            script->_gadgetSlots);
        for (const Property* p : s->_properties)
          if (p->_slot >= script->_gadgetSlots)
            E_ARCHIVE_FATAL("archive %s: state %s sets a property of gadget slot %i of %i.", file, name, p->_slot,
                            script->_gadgetSlots);
        for (const NodeRef* r : s->_nodeRefs)
          if (r->_slot < 0 || r->_slot >= script->_nodeRefSlots)
            E_ARCHIVE_FATAL("archive %s: state %s names node slot %i of %i.", file, name, r->_slot,
                            script->_nodeRefSlots);
        for (VoidInstruction* c : {s->_enter.get(), s->_update.get(), s->_leave.get()}) code->check(c, name);
        for (When* w : s->_whens) {
          // Only gadget-instance whens name a slot of their own. The code of every when is
          // checked, whatever its kind.
          if (GadgetInstanceWhen* g = eKindCast<GadgetInstanceWhen>(w); g && g->_slot >= script->_gadgetSlots)
            E_ARCHIVE_FATAL("archive %s: state %s hears gadget slot %i of %i.", file, name, g->_slot,
                            script->_gadgetSlots);
          code->check(w->_code, name);
        }
      });
    }
  } check;
  // The checker holds the archive and both counts for the whole walk. check keeps only a pointer
  // to it, so it must outlive accept.
  CodeSlotCheck code(ar, _gadgetSlots, _nodeRefSlots);
  check.script = this;
  check.file = file;
  check.code = &code;
  accept(&check);
}

void Namespace::begin(Actor* actor) {
  // The flag lives on the script that every bound actor shares, so the fixup runs once, at the
  // first begin of any actor. Tokens are refilled before the completer adds the missing default
  // properties.
  if (_needsFixup) {
    ejix_automation_fixer::AutomationFixer fixer;
    accept(&fixer);
    ejix_parser::PropertyCompleter completer;
    accept(&completer);
    _needsFixup = false;
  }
  NotifyComponentsAction notify(actor, NotifyComponentsAction::BEGIN);
  accept(&notify);
}

void Namespace::end(Actor* actor) {
  NotifyComponentsAction notify(actor, NotifyComponentsAction::END);
  accept(&notify);
}

void Namespace::restart(Actor* actor) {
  // Gadgets restart before the root is entered. No node reference is touched in RESTART mode.
  actor->_activePath = Actor::ActivePath();
  NotifyComponentsAction notify(actor, NotifyComponentsAction::RESTART);
  accept(&notify);
  ExecContext context{actor};
  enterFrom(nullptr, context);
}

void CreateGadgetsFromNamespace::visit(State* state) {
  // Inherited declarations are placed first. A state's own declaration with the same slot
  // therefore overwrites the inherited one in the table.
  if (state->_extends) visit(state->_extends);
  for (GadgetDecl& decl : state->_gadgets) {
    // A declaration that already holds a shared instance reuses it and skips both creation and the
    // clone probe.
    eRef<Gadget> g = decl.shared;
    if (!g) {
      eObject* made = decl.type ? decl.type->factory() : nullptr;
      g = eKindCast<Gadget>(made);
      // A null class, or a factory that makes something other than a Gadget, is fatal. The
      // wrong-class object is deleted first.
      if (!g) {
        delete made;
        scriptFatal("Actor", 909, "Class %s cannot be instantiated.", decl.type ? decl.type->name : "<null>");
      }
      g->setName(decl.name);
      // A class that shares one instance answers its clone with itself.
      eCloner cloner(1);
      eObject* copy = cloner.clone(g);
      // When the probe answers with g itself, g becomes the declaration's shared instance, and
      // every later actor reuses it. Otherwise the probe copy is deleted.
      if (copy == g.get())
        decl.shared = g;
      else
        delete copy;
    }
    // The table comes from the caller, so each slot is checked against its actual size at every
    // binding.
    if (decl.slot < 0 || decl.slot >= _table.count)
      scriptFatal("Actor", 909, "%s: gadget %s in slot %i outside the table of %i.", state->getFullName().c_str(),
                  decl.name.c_str(), decl.slot, _table.count);
    _table[decl.slot] = g;
  }
}

// preVisit applies a state's properties and postVisit restores them, so the visit in between runs
// with that state's values.
void NotifyComponentsAction::preVisit(State* state) { state->applyProperties(_actor); }

void NotifyComponentsAction::visit(State* state) {
  Actor* actor = _actor;
  state->forInheritedChain([this, actor, state](State* t) {
    for (const GadgetDecl& decl : t->_gadgets) {
      Gadget* g = actor->gadgetAt(decl.slot);
      // Table entries left empty are passed over.
      if (!g) continue;
      if (_mode == BEGIN)
        g->begin(actor, state);
      else if (_mode == END)
        g->end(actor, state);
      else
        g->restart();
    }
    if (_mode == RESTART) return;
    for (NodeRef* ref : t->_nodeRefs) {
      const int32_t slot = ref->_slot;
      // Node slots outside the actor's table are passed over rather than treated as fatal.
      if (slot < 0 || slot >= actor->_nodes.count) continue;
      eNode*& entry = actor->_nodes[slot];
      // END clears the entry. BEGIN links only an empty entry, so a node that is already linked is
      // kept.
      if (_mode == END) {
        entry = nullptr;
      } else if (!entry) {
        const TArray<eString>& masks = actor->_script->_masks;
        // A slot without path text is left unlinked.
        if (slot >= masks.count) continue;
        // Outside a level the actor's own tree stands for the scene.
        eNode* root = eScene::getCurrent();
        if (!root) {
          root = actor;
          while (root->_parent) root = root->_parent;
        }
        // A failed link follows NodeRefLinker's report mode. Under a non-fatal mode the entry
        // stays null, and a later begin tries again.
        entry = ref->link(root, actor, masks[slot]);
      }
    }
  });
}

void NotifyComponentsAction::postVisit(State* state) { state->restoreProperties(_actor); }
