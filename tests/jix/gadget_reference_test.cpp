/*
 * Checks the HTML class reference that dumpGadgetReference renders from a list of class records.
 * Private records form two small trees, under Gadget and under eNode, and their dispatchers answer
 * an eEnumMsg with declarations of each kind. The generator sorts these into headed lists per
 * class and files entries that a parent's dispatcher also yields under an inherited heading
 * linking back to that parent. page() renders a chosen list to a string, and sectionOf() cuts one
 * class's section out of it. The golden test fixes the whole page byte for byte; the last test
 * compares the written file with the page of every registered class.
 */
#include "jix/GadgetReference.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "core/lang/EnumMsg.h"
#include "core/lang/TypeInfo.h"
#include "core/lang/Values.h"
#include "jix/Gadget.h"
#include "scene/Node.h"
#include "tests/support/search_folders.h"

namespace {

// Class records of their own (never registered): two gadget classes, one
// node class, and a few shapes for the edge cases.
int32_t lampDispatcher(eObject* object, eMsg* message);
// Declared ahead, like lampDispatcher, since the records below take their addresses before the
// bodies.
int32_t bigLampDispatcher(eObject* object, eMsg* message);
int32_t signDispatcher(eObject* object, eMsg* message);

// Each parent pointer adds a link to the ancestry line on the page, so BigLamp's reads
// Gadget::Lamp::BigLamp.
const eTypeInfo kLamp("Lamp", 0x7E5B0001, &Gadget::typeInfo, nullptr, lampDispatcher, false, eCreation::abstract);
const eTypeInfo kBigLamp("BigLamp", 0x7E5B0002, &kLamp, nullptr, bigLampDispatcher, false, eCreation::abstract);
// Rooted at eNode, so it lands in the node tree and its section lists eNode's messages as
// inherited.
const eTypeInfo kSign("eSign", 0x7E5B0003, &eNode::typeInfo, nullptr, signDispatcher, false, eCreation::abstract);
// Declares nothing.
const eTypeInfo kQuiet("Quiet", 0x7E5B0004, &Gadget::typeInfo, nullptr, noHandler, false, eCreation::abstract);
// Repeats what its parent declares, then passes on to it.
const eTypeInfo kEcho("Echo", 0x7E5B0005, &kBigLamp, nullptr, bigLampDispatcher, false, eCreation::abstract);
// Lamp > BigLamp > Echo > Deep: three levels below a tree's head.
const eTypeInfo kDeep("Deep", 0x7E5B0006, &kEcho, nullptr, noHandler, false, eCreation::abstract);

// Emits one declaration of each kind the page knows; the golden page files them under Status,
// Messages (with the argument type in parentheses), Events, Names, String properties, Properties
// and Constans.
int32_t lampDispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStatus("isOn", nullptr);
    e->enumMessage("dim", &eFloat::typeInfo);
    e->enumEvent("burnt", nullptr);
    e->enumName("bulb");
    // A true last flag prints no mark, while bulb.glow's false one shows as "(static)".
    e->enumStringProperty("colour", &eString2::typeInfo, true);
    e->enumStringProperty("bulb.glow", &eFloat::typeInfo, false);
    e->enumBoolProp("lit", true);
    // Float defaults print with two decimals in a six-wide field, so 1.5 shows as "  1.50"; the
    // bool and int print plainly as true and -3.
    e->enumFloatProp("power", 1.5f);
    e->enumIntProp("count", -3);
    e->enumStringProp("label", "warm");
    // A null default prints no parentheses at all, unlike label's "(warm)".
    e->enumStringProp("note", nullptr);
    // References and shift parameters have no place on the page.
    e->enumNodeProp("target", &eNode::typeInfo);
    e->enumGadgetProp("partner", &Gadget::typeInfo);
    e->enumShiftParam(&eFloat::typeInfo);
    // Constants take the same number formats, with "value:" in place of "default:".
    e->enumFloatConst("HALF", 0.5f);
    e->enumIntConst("MANY", 7);
  }
  // Passing on continues the walk into the parent class; Gadget's dispatcher adds nothing to the
  // page, as Gadget's bare section shows.
  return Gadget::typeInfo.dispatcher(object, message);
}

// Adds flash, which has no argument type and so prints without parentheses, then runs Lamp's
// declarations; only flash is BigLamp's own on the page.
int32_t bigLampDispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumMessage("flash", nullptr);
  return lampDispatcher(object, message);
}

// Adds say with an eString2 argument, then hands over to eNode's dispatcher, whose show, hide,
// enable, disable and disableForever then appear as inherited.
int32_t signDispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumMessage("say", &eString2::typeInfo);
  return eNode::dispatcher(object, message);
}

// Copies the records into the TArray the generator takes; their order does not matter, as the
// golden list goes in unsorted and comes out sorted by name.
std::string page(std::initializer_list<const eTypeInfo*> records) {
  TArray<const eTypeInfo*> list;
  for (const eTypeInfo* r : records) list.append(r);
  std::ostringstream os;
  dumpGadgetReference(os, list);
  return os.str();
}

// The class's section: from its heading up to the next rule or the page's end.
std::string sectionOf(const std::string& text, const char* name) {
  // Looks for the class's heading with its anchor; a class without a section yields an empty
  // string.
  const size_t from = text.find(std::string("</FONT><B><FONT SIZE=4><P><A NAME=\"") + name + "\">");
  if (from == std::string::npos) return "";
  // The next rule after the heading ends the section, so Quiet's ends just after its back link;
  // the last section runs to the end of the text.
  const size_t to = text.find("<P><HR", from);
  return text.substr(from, (to == std::string::npos ? text.size() : to) - from);
}

// The expected page in full: an index of the gadget classes only, the two trees with four &nbsp;
// per level, then one section per class sorted with capitals before lower case, so eNode and eSign
// come last. Each heading is followed by an empty <UL></UL> pair before any own or inherited list.
const char kGolden[] = R"(<HTML>
<HEAD>
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=windows-1252">
<META NAME="Generator" CONTENT="ZIB 2 engine">
</HEAD>
<BODY LINK="#0000ff">
<P><A NAME="start"></A></P>
<FONT SIZE=2><P>Opis naszych gadgetow</P>
<A HREF="#hierarchical"> wersja hierarchiczna </A><UL>
<P><HR ALIGN="LEFT" WIDTH="100%" SIZE=1></P>
<LI>
</FONT> <A HREF="#BigLamp"><FONT SIZE=2>BigLamp</FONT></A><FONT SIZE=2>
</LI> 
<LI>
</FONT> <A HREF="#Gadget"><FONT SIZE=2>Gadget</FONT></A><FONT SIZE=2>
</LI> 
<LI>
</FONT> <A HREF="#Lamp"><FONT SIZE=2>Lamp</FONT></A><FONT SIZE=2>
</LI> 
<P><HR ALIGN="LEFT" WIDTH="100%" SIZE=1></P>
<P><A NAME="hierarchical">wersja hierarchiczna</A></P>
<LI>
</FONT> <A HREF="#Lamp"><FONT SIZE=2>Lamp</FONT></A><FONT SIZE=2>
</LI> 
<LI>
&nbsp;&nbsp;&nbsp;&nbsp;</FONT> <A HREF="#BigLamp"><FONT SIZE=2>BigLamp</FONT></A><FONT SIZE=2>
</LI> 
<P><HR ALIGN="LEFT" WIDTH="100%" SIZE=1></P>
<LI>
</FONT> <A HREF="#eNode"><FONT SIZE=2>eNode</FONT></A><FONT SIZE=2>
</LI> 
<LI>
&nbsp;&nbsp;&nbsp;&nbsp;</FONT> <A HREF="#eSign"><FONT SIZE=2>eSign</FONT></A><FONT SIZE=2>
</LI> 
</UL>
<P><HR ALIGN="LEFT" WIDTH="100%" SIZE=1></P>
</FONT><B><FONT SIZE=4><P><A NAME="BigLamp"></A>BigLamp</B></P>
 <FONT SIZE=2><P><A HREF="#Gadget">Gadget</A>::<A HREF="#Lamp">Lamp</A>::<A HREF="#BigLamp">BigLamp</A></P></FONT SIZE>
<P><B>Properties</B></P>
<UL>
</UL>
<P><B><I>Inherited from Lamp</I></B></P>
<UL>
<LI>
<FONT SIZE=2><B><A HREF="#Lamp">lit</A></B> - <I> (default: true) not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B><A HREF="#Lamp">power</A></B> - <I> (default:   1.50) not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B><A HREF="#Lamp">count</A></B> - <I> (default: -3) not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B><A HREF="#Lamp">label</A></B> - <I> (warm) not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B><A HREF="#Lamp">note</A></B> - <I>not documented</I></FONT></LI> 
</UL>
<P><B>String properties</B></P>
<UL>
</UL>
<P><B><I>Inherited from Lamp</I></B></P>
<UL>
<LI>
<FONT SIZE=2><B><A HREF="#Lamp">colour</A></B> - <I>not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B><A HREF="#Lamp">bulb.glow</A></B> - <I> (static) not documented</I></FONT></LI> 
</UL>
<P><B>Events</B></P>
<UL>
</UL>
<P><B><I>Inherited from Lamp</I></B></P>
<UL>
<LI>
<FONT SIZE=2><B><A HREF="#Lamp">burnt</A></B> - <I>not documented</I></FONT></LI> 
</UL>
<P><B>Messages</B></P>
<UL>
</UL>
<UL>
<LI>
<FONT SIZE=2><B>flash</B> - <I>not documented</I></FONT></LI> 
</UL>
<P><B><I>Inherited from Lamp</I></B></P>
<UL>
<LI>
<FONT SIZE=2><B><A HREF="#Lamp">dim</A></B> - <I> (eFloat) not documented</I></FONT></LI> 
</UL>
<P><B>Names</B></P>
<UL>
</UL>
<P><B><I>Inherited from Lamp</I></B></P>
<UL>
<LI>
<FONT SIZE=2><B><A HREF="#Lamp">bulb</A></B> - <I>not documented</I></FONT></LI> 
</UL>
<P><B>Status</B></P>
<UL>
</UL>
<P><B><I>Inherited from Lamp</I></B></P>
<UL>
<LI>
<FONT SIZE=2><B><A HREF="#Lamp">isOn</A></B> - <I>not documented</I></FONT></LI> 
</UL>
<P><B>Constans</B></P>
<UL>
</UL>
<P><B><I>Inherited from Lamp</I></B></P>
<UL>
<LI>
<FONT SIZE=2><B><A HREF="#Lamp">HALF</A></B> - <I> (value:   0.50) not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B><A HREF="#Lamp">MANY</A></B> - <I> (value: 7) not documented</I></FONT></LI> 
</UL>
<P></FONT><A HREF="#start"><FONT SIZE=2>[Powrot]</FONT></A/P>
<P><HR ALIGN="LEFT" WIDTH="100%" SIZE=1></P>
</FONT><B><FONT SIZE=4><P><A NAME="Gadget"></A>Gadget</B></P>
 <FONT SIZE=2><P><A HREF="#Gadget">Gadget</A></P></FONT SIZE>
<P></FONT><A HREF="#start"><FONT SIZE=2>[Powrot]</FONT></A/P>
<P><HR ALIGN="LEFT" WIDTH="100%" SIZE=1></P>
</FONT><B><FONT SIZE=4><P><A NAME="Lamp"></A>Lamp</B></P>
 <FONT SIZE=2><P><A HREF="#Gadget">Gadget</A>::<A HREF="#Lamp">Lamp</A></P></FONT SIZE>
<P><B>Properties</B></P>
<UL>
</UL>
<UL>
<LI>
<FONT SIZE=2><B>lit</B> - <I> (default: true) not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B>power</B> - <I> (default:   1.50) not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B>count</B> - <I> (default: -3) not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B>label</B> - <I> (warm) not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B>note</B> - <I>not documented</I></FONT></LI> 
</UL>
<P><B>String properties</B></P>
<UL>
</UL>
<UL>
<LI>
<FONT SIZE=2><B>colour</B> - <I>not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B>bulb.glow</B> - <I> (static) not documented</I></FONT></LI> 
</UL>
<P><B>Events</B></P>
<UL>
</UL>
<UL>
<LI>
<FONT SIZE=2><B>burnt</B> - <I>not documented</I></FONT></LI> 
</UL>
<P><B>Messages</B></P>
<UL>
</UL>
<UL>
<LI>
<FONT SIZE=2><B>dim</B> - <I> (eFloat) not documented</I></FONT></LI> 
</UL>
<P><B>Names</B></P>
<UL>
</UL>
<UL>
<LI>
<FONT SIZE=2><B>bulb</B> - <I>not documented</I></FONT></LI> 
</UL>
<P><B>Status</B></P>
<UL>
</UL>
<UL>
<LI>
<FONT SIZE=2><B>isOn</B> - <I>not documented</I></FONT></LI> 
</UL>
<P><B>Constans</B></P>
<UL>
</UL>
<UL>
<LI>
<FONT SIZE=2><B>HALF</B> - <I> (value:   0.50) not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B>MANY</B> - <I> (value: 7) not documented</I></FONT></LI> 
</UL>
<P></FONT><A HREF="#start"><FONT SIZE=2>[Powrot]</FONT></A/P>
<P><HR ALIGN="LEFT" WIDTH="100%" SIZE=1></P>
</FONT><B><FONT SIZE=4><P><A NAME="eNode"></A>eNode</B></P>
 <FONT SIZE=2><P><A HREF="#eNode">eNode</A></P></FONT SIZE>
<P><B>Messages</B></P>
<UL>
</UL>
<UL>
<LI>
<FONT SIZE=2><B>show</B> - <I>not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B>hide</B> - <I>not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B>enable</B> - <I>not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B>disable</B> - <I>not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B>disableForever</B> - <I>not documented</I></FONT></LI> 
</UL>
<P></FONT><A HREF="#start"><FONT SIZE=2>[Powrot]</FONT></A/P>
<P><HR ALIGN="LEFT" WIDTH="100%" SIZE=1></P>
</FONT><B><FONT SIZE=4><P><A NAME="eSign"></A>eSign</B></P>
 <FONT SIZE=2><P><A HREF="#eNode">eNode</A>::<A HREF="#eSign">eSign</A></P></FONT SIZE>
<P><B>Messages</B></P>
<UL>
</UL>
<UL>
<LI>
<FONT SIZE=2><B>say</B> - <I> (eString2) not documented</I></FONT></LI> 
</UL>
<P><B><I>Inherited from eNode</I></B></P>
<UL>
<LI>
<FONT SIZE=2><B><A HREF="#eNode">show</A></B> - <I>not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B><A HREF="#eNode">hide</A></B> - <I>not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B><A HREF="#eNode">enable</A></B> - <I>not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B><A HREF="#eNode">disable</A></B> - <I>not documented</I></FONT></LI> 
<LI>
<FONT SIZE=2><B><A HREF="#eNode">disableForever</A></B> - <I>not documented</I></FONT></LI> 
</UL>
<P></FONT><A HREF="#start"><FONT SIZE=2>[Powrot]</FONT></A/P>
</HTML>
)";

// Two gadget classes (one derived from the other) and one node class; the
// records of Gadget and eNode head the two trees.
TEST(GadgetReference, GoldenPage) {
  // eFloat is neither a gadget nor a node class, so it gets no index entry, tree entry or section.
  EXPECT_EQ(page({&kSign, &Gadget::typeInfo, &kLamp, &eNode::typeInfo, &kBigLamp, &eFloat::typeInfo}), kGolden);
}

TEST(GadgetReference, SectionShapes) {
  // Quiet, Echo and Deep join the gadget tree to cover a class declaring nothing, one repeating
  // its parent, and a deep one.
  const std::string text = page({&Gadget::typeInfo, &eNode::typeInfo, &kLamp, &kBigLamp, &kQuiet, &kEcho, &kDeep});
  // Nothing declared: heading, ancestry and back link only.
  EXPECT_EQ(sectionOf(text, "Quiet"),
            "</FONT><B><FONT SIZE=4><P><A NAME=\"Quiet\"></A>Quiet</B></P>\n"
            " <FONT SIZE=2><P><A HREF=\"#Gadget\">Gadget</A>::<A HREF=\"#Quiet\">Quiet</A></P></FONT SIZE>\n"
            "<P></FONT><A HREF=\"#start\"><FONT SIZE=2>[Powrot]</FONT></A/P>\n");
  // Only what its parent declares: every entry under the inherited heading,
  // and the own pass writes nothing at all.
  const std::string echo = sectionOf(text, "Echo");
  // Echo's messages: the empty list directly followed by the inherited heading naming BigLamp,
  // with flash linked to BigLamp's section.
  EXPECT_NE(echo.find("<P><B>Messages</B></P>\n<UL>\n</UL>\n<P><B><I>Inherited from BigLamp</I></B></P>\n<UL>\n"
                      "<LI>\n<FONT SIZE=2><B><A HREF=\"#BigLamp\">flash</A></B>"),
            std::string::npos)
      << echo;
  // No unlinked entry starting with f, so flash never counts as Echo's own.
  EXPECT_EQ(echo.find("<LI>\n<FONT SIZE=2><B>f"), std::string::npos) << echo;
  // No own list opens after the empty one anywhere in the section, since Echo declares nothing its
  // parent lacks.
  EXPECT_EQ(echo.find("</UL>\n<UL>\n"), std::string::npos) << echo;
  // Depth 3 in the gadget tree: twelve blanks.
  std::string deep = "<LI>\n";
  // Four &nbsp; per level with Lamp at depth 0, so Deep at depth 3 needs twelve.
  for (int i = 0; i < 12; ++i) deep += "&nbsp;";
  EXPECT_NE(text.find(deep + "</FONT> <A HREF=\"#Deep\">"), std::string::npos);
  // Deep's ancestry runs from Gadget through every level down to itself.
  EXPECT_NE(sectionOf(text, "Deep").find("<A HREF=\"#Gadget\">Gadget</A>::<A HREF=\"#Lamp\">Lamp</A>::<A "
                                         "HREF=\"#BigLamp\">BigLamp</A>::<A HREF=\"#Echo\">Echo</A>::<A "
                                         "HREF=\"#Deep\">Deep</A></P>"),
            std::string::npos);
}

// "-gd": the page of every registered class, in the save folder.
TEST(GadgetReference, WrittenToTheSaveFolder) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("gadget-reference"));
  std::ostringstream expected;
  dumpGadgetReference(expected);
  // Called without a list, so it covers every registered class like the dumpGadgetReference call
  // above; the returned path must be dare.htm under the folders' root.
  const std::string path = writeGadgetReference();
  EXPECT_EQ(path, folders.root() + "dare.htm");
  // Read in binary mode so the bytes compare with the stream's text without newline translation.
  std::ifstream file(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, expected.str());
  // The registry's gadget and node classes have their sections.
  for (const char* name : {"Timer", "Anim", "Actor", "eGroup"})
    EXPECT_NE(written.find(std::string("<A NAME=\"") + name + "\"></A>"), std::string::npos) << name;
  folders.leave();
}

}  // namespace
