#pragma once
// Installs the script system's answers to the scene graph's and the hazard
// check's hooks (registerJixClasses calls it).
//
// installScriptHooks is called by registerJixClasses.
void installScriptHooks();
