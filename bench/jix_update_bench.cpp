// jix_update_bench: the script work of one sub-step for 1000 actors of one
// script: each actor's update runs the gadgets along its four-state active
// path (3 to 5 gadgets per state), then ten messages are routed through its
// script to the deepest state's last gadget. Beside it, in the same run, a
// flat loop calls the same gadgets of the same actors directly: the updates
// in path order, and each message offered to the gadgets in table order.
// Also counts the allocations of a steady sub-step (g_allocCount).
#include <cstdio>

#include "bench_timing.h"
#include "core/lang/Msg.h"
#include "core/lang/Startup.h"
#include "core/platform/mem.h"
#include "jix/Actor.h"

namespace {

constexpr int kActors = 1000;
constexpr int kMessages = 10;
constexpr int kSteps = 20;
const int kGadgetsPerState[] = {3, 4, 5, 4};

// Counts its updates; answers the message "hit" only when it is the target.
class Worker : public Gadget {
  E_DECLARE_CLASS(Worker);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message) {
    Worker* w = static_cast<Worker*>(object);
    if (w && w->target && message->is("hit")) return ++w->hits, 1;
    return noHandler(object, message);
  }
  void update(eAnimate& player) override { work += player._lastStep; }

  bool target = false;
  int32_t hits = 0;
  float work = 0;
};

}  // namespace

E_DEFINE_CLASS(Worker, "Worker", 0x7E5B0001, &Gadget::typeInfo, plain, Worker::dispatcher)

namespace {

// root > A > B > C, each the default child of the one above.
eRef<Namespace> makeScript(int32_t& gadgets) {
  eRef<Namespace> script = new Namespace(eString("worker"));
  State* state = script;
  int32_t slot = 0;
  for (int depth = 0; depth < 4; ++depth) {
    if (depth > 0) {
      State* next = new State(eString::format("S%i", depth), nullptr);
      state->addChild(next);
      next->_depth = depth;
      next->_default = true;
      state = next;
    }
    for (int i = 0; i < kGadgetsPerState[depth]; ++i) {
      GadgetDecl decl;
      decl.name = eString::format("g%i", slot);
      decl.type = &Worker::typeInfo;
      decl.slot = slot++;
      state->_gadgets.append(decl);
    }
  }
  script->_gadgetSlots = gadgets = slot;
  return script;
}

}  // namespace

int main() {
  coreStartup();
  int32_t gadgets = 0;
  eRef<Namespace> script = makeScript(gadgets);
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  TArray<Actor*> actors;
  for (int i = 0; i < kActors; ++i) {
    Actor* a = new Actor(eString::format("a%i", i), level);
    a->bindScript(script);
    static_cast<Worker*>(a->gadgetAt(gadgets - 1))->target = true;
    a->begin();
    a->reset(nullptr);
    actors.append(a);
  }
  eRef<eMsg> hit = new eMsg(eString("hit"));
  std::printf("%i actors, %i gadgets on a %i-state path, %i routed messages per actor per sub-step\n", kActors,
              gadgets, actors[0]->_activePath.count, kMessages);

  const int32_t before = g_allocCount;
  const double scriptUpdate = bestOf(5, [&] {
    for (int s = 0; s < kSteps; ++s)
      for (Actor* a : actors) a->updateScript(a->player());
  });
  const double scriptRoute = bestOf(5, [&] {
    for (int s = 0; s < kSteps; ++s)
      for (Actor* a : actors)
        for (int m = 0; m < kMessages; ++m) a->handleMessage(hit);
  });
  const int32_t allocated = g_allocCount - before;

  const double flatUpdate = bestOf(5, [&] {
    for (int s = 0; s < kSteps; ++s)
      for (Actor* a : actors)
        for (Gadget* g : a->_gadgets) g->update(*a->player());
  });
  const double flatRoute = bestOf(5, [&] {
    for (int s = 0; s < kSteps; ++s)
      for (Actor* a : actors)
        for (int m = 0; m < kMessages; ++m)
          for (Gadget* g : a->_gadgets)
            if (g->handleMessage(hit) != -1) break;
  });

  // Both ways delivered every message to its target.
  const int32_t hits = static_cast<Worker*>(actors[0]->gadgetAt(gadgets - 1))->hits;
  if (hits != 2 * 5 * kSteps * kMessages) std::printf("the target took %i messages\n", hits);

  const double updates = double(kSteps) * kActors * gadgets;
  const double routes = double(kSteps) * kActors * kMessages;
  std::printf("gadget update: %7.2f ns through the script, %7.2f ns flat (%.2fx)\n", scriptUpdate / updates * 1e9,
              flatUpdate / updates * 1e9, scriptUpdate / flatUpdate);
  std::printf("routed message: %7.2f ns through the script, %7.2f ns flat (%.2fx)\n", scriptRoute / routes * 1e9,
              flatRoute / routes * 1e9, scriptRoute / flatRoute);
  std::printf("allocations in %i steady sub-steps: %i\n", 5 * 2 * kSteps, allocated);
  return allocated == 0 && hits == 2 * 5 * kSteps * kMessages ? 0 : 1;
}
