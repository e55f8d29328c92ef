// Registration of the script system's classes, in class-table order, and
// the hooks it fills.
#include "jix/Actor.h"
#include "jix/Anim.h"
#include "jix/CompileScript.h"
#include "jix/ControlInstructions.h"
#include "jix/Dumpers.h"
#include "jix/EventSys.h"
#include "jix/Float.h"
#include "jix/GadgetInstructions.h"
#include "jix/Gadget.h"
#include "jix/Key.h"
#include "jix/Log.h"
#include "jix/NodeRefLinker.h"
#include "jix/Parser.h"
#include "jix/Property.h"
#include "jix/PropertyCompleter.h"
#include "jix/Rnd.h"
#include "jix/ScriptLibrary.h"
#include "jix/ScriptHooks.h"
#include "jix/SendInstructions.h"
#include "jix/ShiftInstruction.h"
#include "jix/State.h"
#include "jix/Timer.h"
#include "jix/mbr.h"

// The three classes that archives store inline share their id with
// animation's eMultiBlockIndexCtrl, and a lookup of that id must find
// Property: this step runs before animation registers.
void registerScriptInlineClasses() {
  // Property is listed first of the three, and the array order is the order in which
  // Object::registerTypeInfo receives the records.
  const eTypeInfo* const classes[] = {
      &Property::typeInfo,
      &StringProperty::typeInfo,
      &StringSection::typeInfo,
  };
  // Any result of registerTypeInfo is ignored, so this loop never stops early.
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
}

// Classes are registered first and the hooks are filled after them: the script hooks, then the
// compiler hook, then the hazard check's hooks, and finally the library link.
void registerJixClasses() {
  // The entries are sorted by class name with case and any ejix_parser:: prefix ignored, so
  // eActionTable sits between BoolInstruction and eEventSys. A new entry keeps this order by going
  // to its sorted place.
  const eTypeInfo* const classes[] = {
      &ejix_parser::AbstractGadget::typeInfo,
      &Actor::typeInfo,
      &ActorClassWhen::typeInfo,
      &ActorInstanceWhen::typeInfo,
      &AfterInstruction::typeInfo,
      &AndInstruction::typeInfo,
      &Anim::typeInfo,
      &AnimDumper::typeInfo,
      &BaseMsgInstruction::typeInfo,
      &ejix_parser::BaseState::typeInfo,
      &BaseStatusInstruction::typeInfo,
      &BcastInstruction::typeInfo,
      &BlockInstruction::typeInfo,
      &BoolInstruction::typeInfo,
      &eActionTable::typeInfo,
      &eEventSys::typeInfo,
      &EmptyBoolInstruction::typeInfo,
      &EmptyVoidInstruction::typeInfo,
      &Float::typeInfo,
      &Gadget::typeInfo,
      &GadgetClassWhen::typeInfo,
      &GadgetInstanceWhen::typeInfo,
      &GadgetRef::typeInfo,
      &IfElseInstruction::typeInfo,
      &IfInstruction::typeInfo,
      &Key::typeInfo,
      &Log::typeInfo,
      &McastClassInstruction::typeInfo,
      &McastInstanceInstruction::typeInfo,
      &MeWhen::typeInfo,
      &MsgDumper::typeInfo,
      &MsgInstruction::typeInfo,
      &Namespace::typeInfo,
      &NodeRef::typeInfo,
      &NodeRefLinker::typeInfo,
      &NodeRefSendInstruction::typeInfo,
      &NotInstruction::typeInfo,
      &OwnerInstruction::typeInfo,
      &OwnerUpdateInstruction::typeInfo,
      &ejix_parser::Parser::typeInfo,
      &ejix_parser::PropertyCompleter::typeInfo,
      &Rnd::typeInfo,
      &SendInstanceInstruction::typeInfo,
      &SendInstruction::typeInfo,
      &SessionFloat::typeInfo,
      &ShiftInstruction::typeInfo,
      &State::typeInfo,
      &StateDumper::typeInfo,
      &ejix_parser::StateInfo::typeInfo,
      &StaticMsgInstruction::typeInfo,
      &StaticStatusInstruction::typeInfo,
      &StatusInstruction::typeInfo,
      &SuperInstruction::typeInfo,
      &Timer::typeInfo,
      &VoidInstruction::typeInfo,
      &When::typeInfo,
      &WorldWhen::typeInfo,
  };
  // Every record is registered in array order before any hook below is installed.
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
  installScriptHooks();
  // The compiler hook is a lambda with no captures that passes the path to
  // ejix_parser::compileScriptSource and returns its result unchanged.
  theScriptCompiler = [](const char* path) { return ejix_parser::compileScriptSource(path); };
  // This runs after NodeRefSendInstruction, ShiftInstruction and AfterInstruction are registered;
  // mbr's visitStatement tests statements against those three classes.
  mbr::registerScriptHooks();
  linkScriptLibrary();
}
