#pragma once
// Script text boxes: the base of the writers (eTextWriter, a gadget and
// post-draw callback) that put translated texts (language tags joined by '#';
// popTag cuts tags at 49 characters) on four text lines of the 2D overlay, with
// an optional icon beside them. Every writer of the program draws into the same
// four lines (textWriterLines/textWriterCount: text fields of capacity 51, each
// line put at the group's front), a group "$TextWriterGroup", the last child of
// the current scene's first overlay, that the first writer to begin builds (no
// overlay is the gadget's fatal error naming the actor) and the last writer to
// die takes away, group and all (a count below 0 is fatal "eTextWriter instance
// counter < 0"); the lines' owner is a weak link to the actor whose text is on
// them. Begin checks the state it is given and every state below it
// (StateAction and CodeAction): each non-empty "text" assignment to this writer
// and each non-empty string "setText" send to it (enter, update, leave and
// when-clause code) must exist in the language table (eLang::hasText), else
// "Tag <%s> not found in state <%s>." through the gadget's error reporter.
// Icons 1 to 3 ("icon1Name".."icon3Name", from the scene cache, blended,
// two-sided, uploaded at begin) draw after each frame at icon 1's place and
// scale, a 64 x scale square from the top, mirrored left to right; the writer
// sits in the post-draw list of the application current at begin (none without
// one). Laying a text out belongs to the letter-by-letter writer
// (eTextWriterEx); showText of the base is fatal "< NOT implemented!!! >". Main
// thread only.
#include <cstdint>

#include "app/Application.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "jix/Gadget.h"

class eGroup;
class eMaterial;
class eNode;
class eTextField;

// The lines every writer draws into; the letter-by-letter writer uses the
// first two.
struct eTextWriterLines {
  static constexpr int32_t kCount = 4;
  static constexpr int32_t kCapacity = 51;  // glyphs per line

  bool built() const { return group; }

  eRef<eGroup> group;  // "$TextWriterGroup", the overlay's last child when made
  eRef<eTextField> lines[kCount];
  eWeakLink<eNode> owner;  // the actor whose writer's text is on the lines; null when none
};
extern eTextWriterLines textWriterLines;
// Live writers; the lines go with the last.
extern int32_t textWriterCount;

class eTextWriter : public Gadget, public ePostDrawCallback {
  E_DECLARE_CLASS(eTextWriter);

 public:
  // The longest tag popTag hands out.
  static constexpr int32_t kMaxTagLength = 49;
  // An icon's side at scale 1, in overlay units.
  static constexpr float kIconSide = 64;

  // "setText", "setIcon", "hideIcon" and the properties.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eTextWriter();
  // Fatal when the count of writers goes below zero.
  ~eTextWriter() override;

  // Checks the state's tags, builds the shared lines under the current
  // scene's first overlay (fatal without one), loads the icons and joins the
  // application's post-draw list.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  // Unless set by message, the "text" property goes on the lines.
  void applyProperties(State* state) override;
  // No icon; unless another actor's text is on them, the lines emptied and
  // disabled for now and for the next restart, with no owner.
  void restart() override;

  // The text before the first '#' (at most 49 characters); text keeps what
  // follows that '#', or becomes empty without one.
  virtual eString popTag(eString& text);
  // Puts _tags on the lines; a plain writer cannot (fatal).
  virtual void showText();
  // The selected icon, 64 x scale square with its top-left corner at the
  // icon position (y from the top), its picture mirrored left to right.
  void postDraw(eDrawContext* context) override;

  // Fatal when a tag that the state (or a state below it) gives this writer
  // through its "text" property or a "setText" send is not in the language table.
  void checkTags(State* state);

  eString _tags;  // the '#'-joined tags of the text on the lines
  eString _text;  // "text": shown when a state is entered, unless set by message
  float _topMargin = 300;
  float _leftMargin = 50;
  float _textSize = 0.5f;
  float _lineSpacing = 30;
  bool _setTextByMsg = false;
  float _icon1PosX = 10, _icon1PosY = 400, _icon1Scl = 1;
  // Accepted; every icon draws at icon 1's place and scale.
  float _icon2PosX = 10, _icon2PosY = 400, _icon2Scl = 1;
  eString _icon1Name, _icon2Name, _icon3Name;  // bitmap files of the icons
  eRef<eMaterial> _iconMaterials[3];  // null for an empty name
  int32_t _icon = 0;                  // 0 none, 1 to 3
  // Accepted; texts are drawn white.
  float _colorR = 0.8f, _colorG = 0.8f, _colorB = 0.8f;
  eApplication* _application = nullptr;  // whose post-draw list holds it; null when none

 private:
  // A blended, two-sided material of the shared bitmap, uploaded; null for an empty name.
  static eMaterial* loadIcon(const eString& name);
  // Every line emptied and not enabled.
  static void clearLines();
};
