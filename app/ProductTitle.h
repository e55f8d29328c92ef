#pragma once
// The product's title (kProductTitle): the game window's and the start-up
// dialog's caption, and the name of the single-instance lock.
inline constexpr char kProductTitle[] = "Zib - Quenby 2";
