#pragma once
// Name patterns of node references: "*" matches a run of characters, "?"
// exactly one; every other character matches itself (case-sensitive).
//
// matchWildcard.
bool matchWildcard(const char* name, const char* pattern);
