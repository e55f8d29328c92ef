// jix_update_bench: the script work of one sub-step for 1000 actors of one
// script: each actor's update runs the gadgets along its four-state active
// path (3 to 5 gadgets per state), then ten messages are routed through its
// script to the deepest state's last gadget. Beside it, in the same run, a
// flat loop calls the same gadgets of the same actors directly: the updates
// in path order, and each message offered to the gadgets in table order.
// No library runs these scripts, and the flat loop skips the routing, so it
// is a floor. The answers compared: both ways add the same work to the
// gadgets (every gadget updated as often) and deliver every message to its
// target. Also counts the
// allocations of steady sub-steps (g_allocCount); any fails the run.
// Argument: actors (default 1000).
#include <cstdio>

#include "bench_report.h"
#include "bench_timing.h"
#include "core/lang/Msg.h"
#include "core/lang/Startup.h"
#include "core/platform/mem.h"
#include "jix/Actor.h"

namespace {

int actorCount = 1000;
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
  void update(eAnimate& player) override {
    work += player._lastStep;
    ++updates;
  }

  bool target = false;
  int32_t hits = 0;
  float work = 0;
  int64_t updates = 0;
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

// The updates all gadgets of all actors have taken.
int64_t updatesOf(const TArray<Actor*>& actors) {
  int64_t sum = 0;
  for (Actor* a : actors)
    for (Gadget* g : a->_gadgets) sum += static_cast<Worker*>(g)->updates;
  return sum;
}

int32_t hitsOf(const TArray<Actor*>& actors, int32_t gadgets) {
  int32_t sum = 0;
  for (Actor* a : actors) sum += static_cast<Worker*>(a->gadgetAt(gadgets - 1))->hits;
  return sum;
}

int main(int argc, char** argv) {
  actorCount = sizeArgument(argc, argv, 1, actorCount, "[actors]");
  coreStartup();
  int32_t gadgets = 0;
  eRef<Namespace> script = makeScript(gadgets);
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  TArray<Actor*> actors;
  for (int i = 0; i < actorCount; ++i) {
    Actor* a = new Actor(eString::format("a%i", i), level);
    a->bindScript(script);
    static_cast<Worker*>(a->gadgetAt(gadgets - 1))->target = true;
    a->begin();
    a->reset(nullptr);
    actors.append(a);
  }
  eRef<eMsg> hit = new eMsg(eString("hit"));
  std::printf("%i actors, %i gadgets on a %i-state path, %i routed messages per actor per sub-step\n", actorCount,
              gadgets, actors[0]->_activePath.count, kMessages);

  const int32_t before = g_allocCount;
  const int64_t work0 = updatesOf(actors);
  const double scriptUpdate = bestOf(5, [&] {
    for (int s = 0; s < kSteps; ++s)
      for (Actor* a : actors) a->updateScript(a->player());
  });
  const int64_t work1 = updatesOf(actors);
  const double scriptRoute = bestOf(5, [&] {
    for (int s = 0; s < kSteps; ++s)
      for (Actor* a : actors)
        for (int m = 0; m < kMessages; ++m) a->handleMessage(hit);
  });
  const int32_t allocated = g_allocCount - before;
  const int32_t scriptHits = hitsOf(actors, gadgets);

  const double flatUpdate = bestOf(5, [&] {
    for (int s = 0; s < kSteps; ++s)
      for (Actor* a : actors)
        for (Gadget* g : a->_gadgets) g->update(*a->player());
  });
  const int64_t work2 = updatesOf(actors);
  const double flatRoute = bestOf(5, [&] {
    for (int s = 0; s < kSteps; ++s)
      for (Actor* a : actors)
        for (int m = 0; m < kMessages; ++m)
          for (Gadget* g : a->_gadgets)
            if (g->handleMessage(hit) != -1) break;
  });
  const int32_t flatHits = hitsOf(actors, gadgets) - scriptHits;

  // Both ways updated every gadget as often, and every message reached its target.
  const int32_t sent = 5 * kSteps * actorCount * kMessages;
  const double updates = double(kSteps) * actorCount * gadgets;
  const double routes = double(kSteps) * actorCount * kMessages;
  BenchReport report(BenchReport::kFloor, "a flat loop calling the same gadgets of the same actors directly");
  report.time("gadget update", "ns", scriptUpdate / updates * 1e9, flatUpdate / updates * 1e9,
              work1 - work0 == work2 - work1 && work1 > work0);
  report.time("routed message", "ns", scriptRoute / routes * 1e9, flatRoute / routes * 1e9,
              scriptHits == sent && flatHits == sent);
  std::printf("  allocations in %i steady sub-steps: %i\n", 5 * 2 * kSteps, allocated);
  const int result = report.exitCode();
  return allocated == 0 ? result : 1;
}
