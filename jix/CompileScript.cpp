/*
 * Hands a path to the installed compiler entry and returns its namespace as a plain counted
 * reference; fatal while no compiler is installed.
 */
#include "jix/CompileScript.h"

#include "jix/Namespace.h"
#include "jix/ScriptError.h"

eRef<Namespace> (*theScriptCompiler)(const char* path) = nullptr;

eRef<eRefCounter> compileScript(const char* path) {
  if (!theScriptCompiler) scriptFatal("Parser", 0, "%s: no script compiler.", path);
  eRef<Namespace> compiled = theScriptCompiler(path);
  return eRef<eRefCounter>(compiled.get());
}
