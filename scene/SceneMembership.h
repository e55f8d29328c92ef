#pragma once
// What attaching a subtree into the current scene registers and detaching it
// unregisters: collision boxes, cached parent transforms and script actors.
class eNode;

void attachToScene(eNode* subtree);
// Runs while the subtree is still attached, so every node sees its ancestors.
void detachFromScene(eNode* subtree);
// A subtree leaving a parent outside a scene drops its cached parent
// transforms (the old one may be freed); they are looked up again on use.
void forgetParentTransforms(eNode* subtree);
