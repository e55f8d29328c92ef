#pragma once
// The compiled-script cache's loader: a script source file, or an inline
// source beginning with "?", compiled into its namespace.
//
// compileScript without an installed compiler entry is fatal "%s: no script
// compiler.".
#include "core/lang/Ref.h"

class Namespace;
class eRefCounter;

// Fatal "<path>: no script compiler." while no compiler is installed.
eRef<eRefCounter> compileScript(const char* path);

// The compiler's entry, installed when the compiler registers.
extern eRef<Namespace> (*theScriptCompiler)(const char* path);
