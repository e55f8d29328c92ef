#pragma once
// What attaching a subtree into the current scene registers and detaching it
// unregisters: collision boxes, cached parent transforms and script actors. A
// subtree's boxes enter and leave as one batch (addAllToManager,
// removeAllFromManager).
class eNode;
class eALBox;
class eALBoxExit;
template <class T>
class TArray;

void attachToScene(eNode* subtree);
// Runs while the subtree is still attached, so every node sees its ancestors.
// Its boxes leave through exit when given (one planned for several subtrees
// in turn), else together.
void detachFromScene(eNode* subtree, eALBoxExit* exit = nullptr);
// The boxes of the subtree's nodes, in the order detaching it takes them out.
void collectBoxes(eNode* subtree, TArray<eALBox*>& boxes);
// A subtree leaving a parent outside a scene drops its cached parent
// transforms (the old one may be freed); they are looked up again on use.
void forgetParentTransforms(eNode* subtree);
