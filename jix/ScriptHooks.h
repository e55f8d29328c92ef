#pragma once
// Installs the script system's answers to the scene graph's and the hazard
// check's hooks (installScriptHooks; registerJixClasses calls it).
void installScriptHooks();
