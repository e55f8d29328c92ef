#pragma once
// The product's title: the game window's and the start-up dialog's caption,
// and the name of the single-instance lock.
//
// kProductTitle.
inline constexpr char kProductTitle[] = "Zib - Quenby 2";
