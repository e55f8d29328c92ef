#pragma once
// The lake level: its frame (start, medals, finish) on the shore, and west
// of the shore the lake, whose jetty turns the walking hero into the motor
// boat that races three computer boats round the buoys' circle.
#include "tools/FlowMedia.h"

namespace demo {

extern const OwnFrame kLakeFrame;

}  // namespace demo
