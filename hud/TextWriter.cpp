/*
 * Runs the writers that share four text lines on the 2D overlay. The constructor and destructor
 * keep a count of live writers: the first writer to begin builds a group of four text fields under
 * the scene's first 2D overlay, and the last writer to be destroyed takes the group down. At begin
 * a tag checker walks the state tree and reports tags that are missing from the language table,
 * the icon names are loaded as materials, and the writer joins the current application's post-draw
 * list, which end and the destructor leave. Messages set _tags and call showText, or pick an icon,
 * which postDraw draws after each frame in an orthographic pass.
 */
#include "hud/TextWriter.h"

#include <GL/gl.h>

#include "core/Lang.h"
#include "core/error.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "hud/Ortho2D.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "jix/CodeAction.h"
#include "jix/GadgetInstructions.h"
#include "jix/State.h"
#include "jix/StateAction.h"
#include "jix/When.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/ScreenRect.h"
#include "scene/Cache.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eTextWriter, "eTextWriter", 0x3b238df2, &Gadget::typeInfo, plain, eTextWriter::dispatcher)

eTextWriterLines textWriterLines;
int32_t textWriterCount = 0;

namespace {

// The overlay is 640 x 480 units.
constexpr float kOverlayWidth = 640;
// Both bounds go to beginOrtho2D in postDraw. The height also turns an icon's y, which is measured
// from the top, into kOverlayHeight - y.
constexpr float kOverlayHeight = 480;

// Finds the texts a state gives its writer: non-empty "text" assignments to
// the writer and non-empty string arguments of "setText" sends to it, in
// the state's enter, update and leave code and its when-clauses' code, for
// the state and every state below it.
class eTextWriterTagChecker : public StateAction, public CodeAction {
 public:
  explicit eTextWriterTagChecker(eTextWriter* writer) : _writer(writer) {}

  // The state is kept so that check can name it. Only string properties named "text" are checked,
  // and only when the gadget they resolve to, looked up from the writer's owner, is this writer.
  void visit(State* state) override {
    _state = state;
    for (const Property* property : state->_properties)
      if (property->_type == Property::T_STRING && property->_name.equalsText("text") &&
          property->getGadget(_writer->_owner) == _writer)
        check(property->_text);
    // Any of enter, update and leave may be absent. Code that is present is walked with this
    // checker as its CodeAction, so visitVoid sees its statements.
    for (VoidInstruction* code : {state->_enter.get(), state->_update.get(), state->_leave.get()})
      if (code) code->accept(this);
    for (When* when : state->_whens)
      if (when->_code) when->_code->accept(this);
  }

  // Answers 0 for every statement. Only "setText" sends aimed at this writer whose argument is a
  // literal eString2 are checked, so a text built at run time passes unseen.
  int32_t visitVoid(VoidInstruction* statement) override {
    const BaseMsgInstruction* send = eKindCast<BaseMsgInstruction>(statement);
    if (!send || !send->_name.equalsText("setText")) return 0;
    if (const_cast<BaseMsgInstruction*>(send)->getGadget(_writer->_owner) != _writer) return 0;
    if (const eString2* text = eKindCast<eString2>(send->_argument.get())) check(text->_value);
    return 0;
  }

 private:
  // Empty texts pass. Otherwise the whole string, with its '#' joins, is handed to hasText, and a
  // miss goes to the writer's error reporter along with the current state's name.
  void check(const eString& tags) {
    if (tags.isEmpty() || theLang.hasText(tags)) return;
    _writer->error("Tag <%s> not found in state <%s>.", tags.c_str(), _state->_name.c_str());
  }

  eTextWriter* _writer;
  State* _state = nullptr;
};

}  // namespace

eTextWriter::eTextWriter() { ++textWriterCount; }

// Leaves the post-draw list only when the application it joined is still the current one. After
// the count drops, nothing more happens while other writers live or when the lines were never
// built. The last writer detaches each line and the group, then drops those refs and the owner
// link.
eTextWriter::~eTextWriter() {
  if (_application && _application == theApplication) _application->removePostDrawCallback(this);
  if (--textWriterCount < 0) error("eTextWriter instance counter < 0");
  if (textWriterCount > 0 || !textWriterLines.built()) return;
  for (eRef<eTextField>& line : textWriterLines.lines) {
    line->detachFromParent();
    line = nullptr;
  }
  textWriterLines.group->detachFromParent();
  textWriterLines.group = nullptr;
  textWriterLines.owner = nullptr;
}

// Enumeration lists the properties with their defaults and the three messages, then falls through
// to noHandler so that base entries are listed too. "setText" stores its string as _tags (empty
// when there is no argument) and calls showText at once. "setIcon" truncates its float: postDraw
// draws nothing for values outside 1 to 3. Handled messages answer 1.
int32_t eTextWriter::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("text", eField<&eTextWriter::_text>(), "");
    e->enumFloatField("topMargin", eField<&eTextWriter::_topMargin>(), 300);
    e->enumFloatField("leftMargin", eField<&eTextWriter::_leftMargin>(), 50);
    e->enumFloatField("textSize", eField<&eTextWriter::_textSize>(), 0.5f);
    e->enumFloatField("lineSpacing", eField<&eTextWriter::_lineSpacing>(), 30);
    e->enumFloatField("icon1PosX", eField<&eTextWriter::_icon1PosX>(), 10);
    e->enumFloatField("icon1PosY", eField<&eTextWriter::_icon1PosY>(), 400);
    e->enumFloatField("icon1Scl", eField<&eTextWriter::_icon1Scl>(), 1);
    e->enumFloatField("icon2PosX", eField<&eTextWriter::_icon2PosX>(), 10);
    e->enumFloatField("icon2PosY", eField<&eTextWriter::_icon2PosY>(), 400);
    e->enumFloatField("icon2Scl", eField<&eTextWriter::_icon2Scl>(), 1);
    e->enumFloatField("colorR", eField<&eTextWriter::_colorR>(), 0.8f);
    e->enumFloatField("colorG", eField<&eTextWriter::_colorG>(), 0.8f);
    e->enumFloatField("colorB", eField<&eTextWriter::_colorB>(), 0.8f);
    e->enumStringField("icon1Name", eField<&eTextWriter::_icon1Name>(), "");
    e->enumStringField("icon2Name", eField<&eTextWriter::_icon2Name>(), "");
    e->enumStringField("icon3Name", eField<&eTextWriter::_icon3Name>(), "");
    e->enumMessage("setText", &eString2::typeInfo);
    e->enumMessage("setIcon", &eFloat::typeInfo);
    e->enumMessage("hideIcon", nullptr);
    e->enumBoolField("setTextByMsg", eField<&eTextWriter::_setTextByMsg>(), false);
    return noHandler(object, message);
  }
  eTextWriter* writer = static_cast<eTextWriter*>(object);
  if (!writer) return noHandler(object, message);
  if (message->is("setText")) {
    const eString* tags = refMsgString(message);
    writer->_tags = tags ? *tags : eString();
    writer->showText();
  } else if (message->is("setIcon")) {
    const float* n = refMsgFloat(message);
    writer->_icon = n ? truncateToInt(*n) : 0;
  } else if (message->is("hideIcon")) {
    writer->_icon = 0;
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eTextWriter::checkTags(State* state) {
  eTextWriterTagChecker checker(this);
  state->accept(&checker);
}

// Tags are checked before anything is built. The lines are built only while no group exists, so
// later writers reuse them. Each line is inserted at position 0 of the group, so the last field
// made ends up as its first child.
void eTextWriter::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (state) checkTags(state);
  if (!textWriterLines.built()) {
    eGroup* overlay = findFirstOrtho2D(eScene::getCurrent());
    if (!overlay) error("No 2D overlay in the scene for the text lines of actor %s.", actor->getName().c_str());
    textWriterLines.group = new eGroup(eString("$TextWriterGroup"), nullptr);
    textWriterLines.group->attachTo(overlay, -1);
    for (eRef<eTextField>& line : textWriterLines.lines) {
      line = new eTextField(eTextWriterLines::kCapacity);
      line->setName(eString());
      line->setPosition(0, 0);
      textWriterLines.group->attachChild(line, 0);
    }
  }
  const eString* names[] = {&_icon1Name, &_icon2Name, &_icon3Name};
  for (int32_t i = 0; i < 3; ++i) _iconMaterials[i] = loadIcon(*names[i]);
  // Joins only when an application exists and this writer is not already in that application's
  // list, so a second begin does not add it twice.
  if (eApplication* application = theApplication; application && _application != application) {
    application->addPostDrawCallback(this);
    _application = application;
  }
  // Icon materials are remade at every begin, replacing the previous ones, and no icon is shown
  // until "setIcon".
  _icon = 0;
}

// The bitmap is shared through the scene cache by name, but every call makes a new material around
// it.
eMaterial* eTextWriter::loadIcon(const eString& name) {
  if (name.isEmpty()) return nullptr;
  eRef<eBitmap> bitmap = eKindCast<eBitmap>(Cache::getShared(name, eBitmap::loadShared).get());
  eMaterial* material = new eMaterial(bitmap.get());
  material->_flags |= eMaterial::TWO_SIDED | eMaterial::TM_BLEND << 1;
  material->uploadMaps();
  return material;
}

// _application is cleared so that the next begin joins the post-draw list again.
void eTextWriter::end(Actor* actor, State* state) {
  if (_application && _application == theApplication) _application->removePostDrawCallback(this);
  _application = nullptr;
  Gadget::end(actor, state);
}

// A writer driven by messages ignores the property, so a text sent by "setText" is not overwritten
// when the state's properties are applied.
void eTextWriter::applyProperties(State*) {
  if (_setTextByMsg) return;
  _tags = _text;
  showText();
}

// Does nothing before the lines exist. Clearing the initial-enabled flag as well keeps the lines
// off after a reset.
void eTextWriter::clearLines() {
  if (!textWriterLines.built()) return;
  for (eTextField* line : textWriterLines.lines) {
    line->setText(eString());
    line->_flags &= ~(NF_ENABLED | NF_INIT_ENABLED);
  }
}

void eTextWriter::restart() {
  _icon = 0;
  // An actor that keeps its state over the restart keeps its text.
  if (const eNode* linesOwner = textWriterLines.owner; linesOwner && linesOwner != _owner) return;
  textWriterLines.owner = nullptr;
  clearLines();
}

// For "A#B#C": n is 5 and hash is 1, so the tag is "A" and text becomes "B#C". "ABC" gives the tag
// "ABC" and leaves text empty. A leading '#' gives an empty tag. A tag longer than 49 characters
// loses its tail, but the split still happens at the real '#'.
eString eTextWriter::popTag(eString& text) {
  const int32_t n = text.length();
  const int32_t hash = text.findChar('#');
  const int32_t end = hash < 0 ? n : hash;
  const eString tag = text.left(end < kMaxTagLength ? end : kMaxTagLength);
  text = hash < 0 ? eString() : text.mid(hash + 1, n - hash - 1);
  return tag;
}

void eTextWriter::showText() { E_FATAL("< NOT implemented!!! >"); }

// Draws only when the icon number is 1 to 3 and that icon's material loaded. The colour is set to
// white before the quad. With the defaults (x 10, y 400, scale 1) the side is 64, and the quad
// starts at (74, 80) with extents (-64, -64).
void eTextWriter::postDraw(eDrawContext* context) {
  if (_icon < 1 || _icon > 3) return;
  eMaterial* icon = _iconMaterials[_icon - 1];
  if (!icon) return;
  context->setMaterial(icon, 0);
  context->beginOrtho2D(0, kOverlayWidth, 0, kOverlayHeight);
  glColor4f(1, 1, 1, 1);
  // Drawn from the top-right corner with negative extents: the picture's
  // left edge lands on the icon's right.
  const float side = kIconSide * _icon1Scl;
  drawScreenQuad(_icon1PosX + side, kOverlayHeight - _icon1PosY, -side, -side);
  context->endOrtho2D();
}
