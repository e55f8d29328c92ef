#pragma once
// Developer mode: set at start-up by the developer switch of the command
// line; the input devices then share the keyboard and the pad with other
// programs, and the game application's extra debug keys work.
//
// developerMode (shared access to the devices).
extern bool developerMode;
