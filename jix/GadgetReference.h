#pragma once
// The gadget reference: one HTML page describing the script interface of every
// gadget and scene-node class, built from their "enum" answers
// (dumpGadgetReference, through the local DumpEnumMsgHTML);
// writeGadgetReference writes it as "dare.htm" in the save folder through
// writeFile and prints its real path, for "-gd".
#include <iosfwd>
#include <string>

#include "core/lang/TArray.h"

struct eTypeInfo;

// The page for every registered class that is or derives from Gadget or eNode.
void dumpGadgetReference(std::ostream& os);
// The page for the given records only (Gadget and eNode among them for the
// two trees).
void dumpGadgetReference(std::ostream& os, const TArray<const eTypeInfo*>& records);

// "-gd": writes the page as "dare.htm" in the save folder, prints where and
// answers the real path (printed on standard output).
std::string writeGadgetReference();
