#pragma once
// The program's entry (program_main): prepares the process (directories, the
// game service and its language, the language table, developer mode; the
// options "-developer" and "-dialog=accept" taken), takes the single-instance
// lock (claimSingleInstance: a second start ends there, saying why), shows
// the start-up dialog
// (which "-frames=" and "-shot=" also confirm by itself), then runs core
// start-up, loadDefaultFont and the first "-nopcf" in any case or the argument
// file, opens the window (the window shell), creates the application through
// the game flow's factory (theGameFlowHooks.createApplication; none: fatal
// "cannot create new application."), hands it its options, runs init and the
// main loop, and shuts everything down (delete, freeTypeRegistry; "the End.").
// Every eException up to the loop's end is fatal with its text (source
// "glutAppMain") and the exception's cause as errno. defaultFont: the object
// read once from thePresentationHooks.defaultFontImage (the image's own
// length). Main thread only.
#include "core/lang/Object.h"
#include "core/lang/Ref.h"

// 0 at the normal end and when the dialog is cancelled. Fatal errors and a
// second running instance end the process with exit code 1 instead.
// Options it takes itself (overwritten with "-fluffy"): "-developer"
// (developer mode), "-dialog=accept" (the dialog presses OK by itself) and the
// first "-nopcf" in any letter case (no argument file "dorvanex2.ini"). The
// unattended test switches "-frames=N" and "-shot=FILE" press OK as well and
// stay for the application.
// The application comes from factory, or without one from the game flow's.
class eApplication;
int program_main(int argc, char** argv, eApplication* (*factory)() = nullptr);

// Kept for the order of start-up: the system scales windows by itself.
void setDpiAware();

// The default font: the archive image the HUD provides, read once; later
// calls keep the first object. Without an image it stays empty.
void loadDefaultFont();
extern eRef<eRefCounter> defaultFont;
