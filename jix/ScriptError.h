#pragma once
// The fatal routine for errors in scripts and their use (scriptFatal), reported
// from the position the script system names (a source name and line). No system
// call failed, so no stale "because:" line (errno) follows the message.
void scriptFatal(const char* file, int line, const char* format, ...)
    __attribute__((noreturn, format(printf, 3, 4)));
