#pragma once
// Developer mode (developerMode): set at start-up by the developer switch of
// the command line; the input devices then share the keyboard and the pad with
// other programs (shared access to the devices), and the game application's
// extra debug keys work.
extern bool developerMode;
