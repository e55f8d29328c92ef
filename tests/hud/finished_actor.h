#pragma once
// An actor that counts the "finished" events its gadgets send it.
#include <cstdint>

#include "core/lang/Msg.h"
#include "jix/Actor.h"

class FinishedCountingActor : public Actor {
 public:
  using Actor::Actor;
  int32_t handleMessage(eMsg* message) override {
    if (message->is("finished")) ++finished;
    return Actor::handleMessage(message);
  }
  int32_t finished = 0;
};
