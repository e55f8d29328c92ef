/*
 * Builds the message by prefixing the stored file name.
 */
#include "core/lang/Exception.h"

eString eFileNotFoundException::message() const { return "File not found: " + _fileName; }
