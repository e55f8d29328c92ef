#pragma once
// The product's title: the game window's and the start-up dialog's caption,
// and the name of the single-instance lock.
//
// kProductTitle, the window's and the dialog's caption.
inline constexpr char kProductTitle[] = "Zib - Quenby 2";
