#pragma once
// ASCII-only case folding: the system locale must never change how names
// match (file names, pack items, hashed names).
//
// lowerAscii and upperAscii are the one ASCII case folding of the engine.
inline constexpr char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
inline constexpr char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
