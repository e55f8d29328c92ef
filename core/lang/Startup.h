#pragma once
// The core library's start-up, made once by every program, tool and test
// binary before anything else: registers the classes of every linked
// subsystem in subsystem order and fills the sine table.
void coreStartup();
