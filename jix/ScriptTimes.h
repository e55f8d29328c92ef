#pragma once
// Seconds spent in actors' script updates since the profiler last took them
// (actorsTime), and of those in the hero's script (heroScriptTime): the
// profiler's "actors" and "tovik" lines. Actor::updateScript adds to them;
// the profiler's sampling clears them. Main thread only.
extern float actorsTime;
extern float heroScriptTime;
