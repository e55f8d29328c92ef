// The NPC grid search beside Boost Graph's astar_search on the same grids.
// Maps are made from fixed seeds (open; 10 % and 25 % walls; 25 % walls
// smoothed twice as map generation smooths costs; 32-cell rooms with one door
// a wall) at 128 and 256 cells a side; 1000 seeded queries between passable
// cells each. The production open list and the literal sorted list must
// expand the same cells in the same order (an FNV hash per search), else the
// program fails. Boost searches a graph with the same edges in the same
// neighbour order, weights c(target) + 1, with the same weighted heuristic
// (the peer) and with the plain manhattan distance (the optimal cost), and
// stops at the goal; its per-search set-up of the property maps is timed as
// our reset is. A second table times 20 NPCs searching one 256 x 256 map at
// 25 expansions a tick. A third times the steering crowds per tick: flock
// members over an open map (each visits every other for its separation), and
// boid swarms, whose linear neighbour scan runs beside a uniform grid of
// neighbourhood-sized cells that keeps the same choice of the eight lowest
// indices in range; both swarms must end every tick in the same places.
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/bench_report.h"
#include "bench/bench_timing.h"
#include "anim/Ctrl.h"
#include "app/GameServices.h"
#include "core/math/Random.h"
#include "game/npc/AStar.h"
#include "game/npc/Boids.h"
#include "game/npc/Flock.h"
#include "game/npc/NPCMap.h"
#include "game/npc/PathFinder.h"
#include "jix/Actor.h"
#include "scene/TriMesh.h"
#include "tools/NpcGrids.h"

namespace {

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, int32_t>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

struct Query {
  int32_t sc, sr, gc, gr;
};

struct MapCase {
  const char* name;
  eRef<eNPCMap> map;
};

// The same edges as the search's: passable cells to passable neighbours in
// the order (c-1, r), (c, r-1), (c, r+1), (c+1, r), weight c(target) + 1.
Graph gridGraph(const eNPCMap& map) {
  const int32_t columns = map.getColumns(), rows = map.getRows();
  Graph g(size_t(columns * rows));
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      if (!map.getCell(c, r).isPassable()) continue;
      const int32_t around[4][2] = {{c - 1, r}, {c, r - 1}, {c, r + 1}, {c + 1, r}};
      for (const auto& a : around)
        if (map.isInGrid(a[0], a[1]) && map.getCell(a[0], a[1]).isPassable())
          boost::add_edge(Vertex(c + r * columns), Vertex(a[0] + a[1] * columns),
                          map.getCell(a[0], a[1]).effectiveCost() + 1, g);
    }
  return g;
}

struct Manhattan : boost::astar_heuristic<Graph, int32_t> {
  Manhattan(int32_t columns, Vertex goal, int32_t weight) : columns(columns), goal(goal), weight(weight) {}
  int32_t operator()(Vertex v) const {
    const int32_t c = int32_t(v) % columns, r = int32_t(v) / columns;
    const int32_t gc = int32_t(goal) % columns, gr = int32_t(goal) / columns;
    return weight * (std::abs(c - gc) + std::abs(r - gr));
  }
  int32_t columns;
  Vertex goal;
  int32_t weight;
};

struct FoundGoal {};

struct GoalVisitor : boost::default_astar_visitor {
  GoalVisitor(Vertex goal, int64_t* expansions) : goal(goal), expansions(expansions) {}
  void examine_vertex(Vertex u, const Graph&) {
    if (u == goal) throw FoundGoal();
    ++*expansions;
  }
  Vertex goal;
  int64_t* expansions;
};

// One search's state for Boost, allocated once per map; every search sets
// all of it up again as astar_search does.
struct PeerSearch {
  explicit PeerSearch(const Graph& g)
      : graph(g), pred(num_vertices(g)), cost(num_vertices(g)), dist(num_vertices(g)), color(num_vertices(g)) {}
  // The route's cost, or -1 when the goal is out of reach.
  int32_t run(int32_t columns, const Query& q, int32_t weight, int64_t& expansions) {
    const Vertex s = Vertex(q.sc + q.sr * columns), goal = Vertex(q.gc + q.gr * columns);
    try {
      boost::astar_search(graph, s, Manhattan(columns, goal, weight), GoalVisitor(goal, &expansions), pred.data(),
                          cost.data(), dist.data(), boost::get(boost::edge_weight, graph),
                          boost::get(boost::vertex_index, graph), color.data(), std::less<int32_t>(),
                          boost::closed_plus<int32_t>(), INT_MAX, 0);
    } catch (const FoundGoal&) {
      return dist[goal];
    }
    return -1;
  }
  const Graph& graph;
  std::vector<Vertex> pred;
  std::vector<int32_t> cost, dist;
  std::vector<boost::default_color_type> color;
};

// Seeded queries between passable cells.
std::vector<Query> queriesOn(const eNPCMap& map, uint32_t seed, int32_t n) {
  NpcGridRandom random(seed);
  std::vector<Query> out;
  const int32_t side = map.getColumns();
  while (int32_t(out.size()) < n) {
    Query q{random.below(side), random.below(side), random.below(side), random.below(side)};
    if (map.getCell(q.sc, q.sr).isPassable() && map.getCell(q.gc, q.gr).isPassable()) out.push_back(q);
  }
  return out;
}

uint64_t fnv(const std::vector<uint16_t>& cells) {
  uint64_t h = 1469598103934665603ull;
  for (uint16_t c : cells) {
    h = (h ^ (c & 255)) * 1099511628211ull;
    h = (h ^ (c >> 8)) * 1099511628211ull;
  }
  return h;
}

// Runs the search to its end at the budget; the number of step calls.
int32_t runSearch(eAStar& search, const Query& q, int32_t budget, int32_t& result) {
  search.start(q.sc, q.sr, q.gc, q.gr);
  int32_t ticks = 0;
  do {
    result = search.step(budget);
    ++ticks;
  } while (result == eAStar::kBudgetUsed);
  return ticks;
}

eTransform* crowdHero = nullptr;

// Root motion of 6 units a tick along the actor's facing.
class CrowdStride : public eCtrl<eSRP> {
 public:
  eSRP evaluate(float) const override { return eSRP::identity(); }
  eSRP evaluateDelta(const eAnimate*) const override {
    eSRP change = eSRP::identity();
    change.position = ePoint3(0, -6, 0);
    return change;
  }
};

// A member wired by hand: no script, the map's finder, the hero as leader.
class CrowdMember : public eFlock {
 public:
  void wire(Actor* actor, ePathFinder* finder, eTransform* leader) {
    _owner = actor;
    _actorNode = actor;
    _useGravity = false;
    setPathFinder(finder);
    setLeader(leader);
    setHeading(ePoint3(0, -1, 0));
  }
};

// The swarm's neighbour search over a grid of neighbourhood-sized cells. The
// update asks for boid i after boid i - 1 has moved, so the grid is rebuilt
// at boid 0 and then only the last mover changes cell.
class GridBoids : public eBoids {
 public:
  void findNeighbours(int32_t i) override {
    std::vector<Boid>& all = boids();
    if (i == 0) {
      const ePoint3 size = box().max - box().min;
      _cells[0] = 1 + int32_t(size.x / _neighbourhood);
      _cells[1] = 1 + int32_t(size.y / _neighbourhood);
      _cells[2] = 1 + int32_t(size.z / _neighbourhood);
      _grid.assign(size_t(_cells[0] * _cells[1] * _cells[2]), {});
      _cellOf.resize(all.size());
      for (size_t j = 0; j < all.size(); ++j) {
        _cellOf[j] = cellAt(all[j].node->getLocal().position);
        _grid[size_t(_cellOf[j])].push_back(int32_t(j));
      }
    } else {
      const int32_t moved = i - 1, now = cellAt(all[size_t(moved)].node->getLocal().position);
      if (now != _cellOf[size_t(moved)]) {
        std::vector<int32_t>& old = _grid[size_t(_cellOf[size_t(moved)])];
        old.erase(std::find(old.begin(), old.end(), moved));
        _grid[size_t(now)].push_back(moved);
        _cellOf[size_t(moved)] = now;
      }
    }
    const ePoint3 p = all[size_t(i)].node->getLocal().position;
    int32_t c[3];
    axes(p, c);
    _found.clear();
    for (int32_t z = std::max(0, c[2] - 1); z <= std::min(_cells[2] - 1, c[2] + 1); ++z)
      for (int32_t y = std::max(0, c[1] - 1); y <= std::min(_cells[1] - 1, c[1] + 1); ++y)
        for (int32_t x = std::max(0, c[0] - 1); x <= std::min(_cells[0] - 1, c[0] + 1); ++x)
          for (int32_t j : _grid[size_t(x + _cells[0] * (y + _cells[1] * z))])
            if (j != i && (all[size_t(j)].node->getLocal().position - p).length() < _neighbourhood) _found.push_back(j);
    const size_t n = std::min(_found.size(), size_t(kMaxNeighbours));
    std::partial_sort(_found.begin(), _found.begin() + std::ptrdiff_t(n), _found.end());
    _neighbourCount = int32_t(n);
    std::copy(_found.begin(), _found.begin() + std::ptrdiff_t(n), _neighbours);
  }

 private:
  void axes(const ePoint3& p, int32_t* c) const {
    const ePoint3 d = p - box().min;
    const float v[3] = {d.x, d.y, d.z};
    for (int32_t k = 0; k < 3; ++k) c[k] = std::clamp(int32_t(v[k] / _neighbourhood), 0, _cells[k] - 1);
  }
  int32_t cellAt(const ePoint3& p) const {
    int32_t c[3];
    axes(p, c);
    return c[0] + _cells[0] * (c[1] + _cells[1] * c[2]);
  }

  int32_t _cells[3] = {1, 1, 1};
  std::vector<std::vector<int32_t>> _grid;
  std::vector<int32_t> _cellOf;
  std::vector<int32_t> _found;
};

// n boids from a child template in a 6000 x 6000 x 1200 box, scattered from
// the seed.
eRef<Actor> makeSwarm(eBoids* gadget, int32_t n, uint32_t seed) {
  eRef<Actor> swarm = new Actor(eString("swarm"), nullptr);
  new Actor(eString("fish"), swarm.get());
  eTriMesh* bounds = new eTriMesh(eString("bounds"), swarm.get(), nullptr, eBox3{});
  bounds->setBox(eBox3{ePoint3(-3000, -3000, -600), ePoint3(3000, 3000, 600)});
  gadget->_numBoids = n - 1;
  g_randomSeed = seed;
  gadget->begin(swarm.get(), nullptr);
  return swarm;
}

void crowdTables(int32_t tickCount) {
  eRef<eTransform> hero = new eTransform(eString("hero"), nullptr);
  crowdHero = hero.get();
  const eGameFlowHooks saved = theGameFlowHooks;
  theGameFlowHooks.getHero = [] { return static_cast<eNode*>(crowdHero); };

  std::printf("\n%-32s %12s %12s\n", "flock members", "us/tick", "us/member");
  for (int32_t n : {25, 50, 100}) {
    // 128 x 128 open cells of 60; the members on a square lattice round the
    // middle, the hero circling them.
    const eRef<eNPCMap> map = npcGridMap(128, 128);
    std::vector<eRef<Actor>> actors;
    std::vector<eRef<CrowdMember>> members;
    for (int32_t i = 0; i < n; ++i) {
      Actor* actor = new Actor(eString("m"), map.get());
      actor->_local.position = ePoint3(3000 + float(i % 10) * 150, 3000 + float(i / 10) * 150, 0);
      actor->computeWorld();
      actor->setSRPCtrl(new CrowdStride);
      actor->setFlag(NF_CTRL_AS_CHANGE);
      eRef<ePathFinder> finder = new ePathFinder;
      finder->setMap(map.get(), true);
      eRef<CrowdMember> member = new CrowdMember;
      member->wire(actor, finder.get(), hero.get());
      actors.emplace_back(actor);
      members.push_back(member);
    }
    int32_t t = 0;
    auto ticks = [&] {
      for (int32_t k = 0; k < tickCount; ++k, ++t) {
        const float a = float(t) * 0.01f;
        hero->_local.position = ePoint3(3700 + 1500 * std::cos(a), 3700 + 1500 * std::sin(a), 0);
        hero->computeWorld();
        for (size_t i = 0; i < members.size(); ++i) {
          members[i]->update(*actors[i]);
          actors[i]->computeWorld();
        }
      }
    };
    const double seconds = timeOnce(ticks);
    std::printf("%-32d %12.2f %12.3f\n", n, seconds / tickCount * 1e6, seconds / tickCount * 1e6 / n);
    for (const eRef<Actor>& actor : actors) actor->detachFromParent();
  }

  BenchReport report(BenchReport::kPeer, "the same swarm with a uniform-grid neighbour search (eight lowest indices)");
  for (int32_t n : {50, 100, 200}) {
    eRef<eBoids> linear = new eBoids;
    eRef<GridBoids> grid = new GridBoids;
    linear->setName(eString("swarm"));
    grid->setName(eString("swarm"));
    const eRef<Actor> a = makeSwarm(linear.get(), n, 99), b = makeSwarm(grid.get(), n, 99);
    bool same = true;
    double linearSeconds = 0, gridSeconds = 0;
    for (int32_t k = 0; k < tickCount; ++k) {
      hero->_local.position = ePoint3(2000 * std::cos(float(k) * 0.02f), 2000 * std::sin(float(k) * 0.02f), 0);
      hero->computeWorld();
      auto one = [&] { linear->update(*a); };
      auto other = [&] { grid->update(*b); };
      linearSeconds += timeOnce(one);
      gridSeconds += timeOnce(other);
      for (size_t i = 0; i < linear->boids().size(); ++i)
        same = same && linear->boids()[i].node->getLocal().position == grid->boids()[i].node->getLocal().position;
    }
    char name[64];
    std::snprintf(name, sizeof name, "boids %d", n);
    report.time(name, "us/tick", linearSeconds / tickCount * 1e6, gridSeconds / tickCount * 1e6, same);
  }
  theGameFlowHooks = saved;
  crowdHero = nullptr;
  if (report.exitCode()) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t queryCount = sizeArgument(argc, argv, 1, 1000, "[queries a map]");
  BenchReport report(BenchReport::kPeer, "Boost Graph astar_search, 2 x manhattan, same edges, stopped at the goal");
  std::printf("\n%-24s %6s %5s %9s %9s %9s %8s %7s %7s %9s %9s %9s %8s %8s\n", "map", "side", "unre", "ms/search",
              "ref ms", "peer ms", "exp", "ns/exp", "reopen", "peer exp", "ticks@25", "cost", "cost/opt",
              "peer c/o");
  int32_t side = 0;
  std::vector<std::pair<std::string, double>> ratios;
  for (int32_t s : {128, 256}) {
    side = s;
    const MapCase maps[] = {
        {"open", npcGridMap(side, side)},
        {"walls 10 %", npcRandomMap(side, 10, 17, 0, 1)},
        {"walls 25 %", npcRandomMap(side, 25, 29, 0, 1)},
        {"walls 25 % smoothed", npcRandomMap(side, 25, 31, 2, 1)},
        {"rooms 32", npcRoomsMap(side, 32)},
    };
    for (const MapCase& m : maps) {
      const eNPCMap& map = *m.map;
      const std::vector<Query> queries = queriesOn(map, 4242u + uint32_t(side), queryCount);
      eRef<eAStar> production = new eAStar(m.map.get());
      eRef<eAStar> literal = new eAStar(m.map.get());
      literal->useLiteralList(true);
      const Graph graph = gridGraph(map);
      PeerSearch peer(graph);

      // Untimed: order hashes, costs, reachability, expansions, ticks.
      std::vector<uint16_t> a, b;
      production->traceExpansions(&a);
      literal->traceExpansions(&b);
      std::vector<Query> reachable;
      int32_t unreachable = 0;
      bool sameOrder = true, agreed = true;
      int64_t expansions = 0, reopenings = 0, ticks = 0, cost = 0, optimum = 0, peerCost = 0, peerExpansions = 0;
      for (const Query& q : queries) {
        a.clear();
        b.clear();
        int32_t r1, r2;
        runSearch(*production, q, INT_MAX, r1);
        runSearch(*literal, q, INT_MAX, r2);
        sameOrder = sameOrder && r1 == r2 && fnv(a) == fnv(b);
        int64_t scratch = 0, pe = 0;
        const int32_t best = peer.run(side, q, 1, scratch);
        const int32_t peerFound = peer.run(side, q, 2, pe);
        if (r1 != eAStar::kFound) {
          ++unreachable;
          agreed = agreed && best < 0 && peerFound < 0;
          continue;
        }
        reachable.push_back(q);
        expansions += production->expansions();
        reopenings += production->reopenings();
        cost += production->foundCost();
        optimum += best;
        peerCost += peerFound;
        peerExpansions += pe;
        agreed = agreed && best >= 0 && production->foundCost() >= best && peerFound >= best;
        int32_t r3;
        ticks += runSearch(*production, q, 25, r3);
      }
      production->traceExpansions(nullptr);
      literal->traceExpansions(nullptr);
      const double n = double(reachable.empty() ? 1 : reachable.size());

      auto timeEngine = [&](eAStar& search) {
        return bestOf(3, [&] {
                 int32_t r;
                 for (const Query& q : reachable) runSearch(search, q, INT_MAX, r);
               }) /
               n * 1e3;
      };
      const double ms = timeEngine(*production);
      const double refMs = timeEngine(*literal);
      const double peerMs = bestOf(3, [&] {
                              int64_t e = 0;
                              for (const Query& q : reachable) peer.run(side, q, 2, e);
                            }) /
                            n * 1e3;
      std::printf("%-24s %6d %5d %9.4f %9.4f %9.4f %8.0f %7.1f %7.1f %9.0f %9.1f %9.1f %8.3f %8.3f%s\n", m.name, side,
                  unreachable, ms, refMs, peerMs, double(expansions) / n, ms * 1e6 * n / double(expansions ? expansions : 1),
                  double(reopenings) / n, double(peerExpansions) / n, double(ticks) / n, double(cost) / n,
                  double(cost) / double(optimum ? optimum : 1), double(peerCost) / double(optimum ? optimum : 1),
                  sameOrder ? "" : "  ORDER DIFFERS");
      char name[64];
      std::snprintf(name, sizeof name, "%s %d", m.name, side);
      ratios.emplace_back(name, peerMs / ms);
      report.time(name, "ms/search", ms, peerMs, sameOrder && agreed);
    }
  }

  std::printf("\nratio of the peer's ms/search to ours (at least 1: ours is as fast or faster)\n");
  for (const auto& r : ratios) std::printf("  %-28s %6.2f\n", r.first.c_str(), r.second);

  // 20 NPCs on one map, each stepping 25 expansions a tick and starting its
  // next query when a search ends.
  std::printf("\n%-32s %12s %12s\n", "20 NPCs, 25 expansions a tick", "us/tick", "searches");
  const eRef<eNPCMap> shared = npcRandomMap(256, 25, 31, 2, 1);
  const std::vector<Query> queries = queriesOn(*shared, 77, 4000);
  for (bool literalList : {false, true}) {
    std::vector<eRef<eAStar>> npcs;
    std::vector<size_t> next;
    for (int32_t i = 0; i < 20; ++i) {
      npcs.emplace_back(new eAStar(shared.get()));
      npcs.back()->useLiteralList(literalList);
      npcs.back()->start(queries[size_t(i)].sc, queries[size_t(i)].sr, queries[size_t(i)].gc, queries[size_t(i)].gr);
      next.push_back(size_t(i));
    }
    size_t issued = 20;
    const int32_t tickCount = 3000;
    auto ticks = [&] {
      for (int32_t t = 0; t < tickCount; ++t)
        for (size_t i = 0; i < npcs.size(); ++i)
          if (npcs[i]->step(25) != eAStar::kBudgetUsed) {
            const Query& q = queries[issued++ % queries.size()];
            npcs[i]->start(q.sc, q.sr, q.gc, q.gr);
          }
    };
    const double seconds = timeOnce(ticks);
    std::printf("%-32s %12.2f %12zu\n", literalList ? "reference list" : "production list", seconds / tickCount * 1e6,
                issued - 20);
  }
  crowdTables(1000);
  return report.exitCode();
}
