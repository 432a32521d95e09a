// LR(0) states, then LALR(1) lookaheads by spontaneous generation and propagation.
#include "lalr.hpp"

#include <algorithm>
#include <deque>
#include <set>

namespace lrgen {
namespace {

using Bits = std::vector<bool>;

struct First {
  std::vector<Bits> sets; // per symbol, over terminals
  // True for a symbol that can derive the empty string; terminals stay false.
  std::vector<bool> nullable;
};

// Repeats passes over the productions until one changes nothing. Bits are only ever turned on, so
// the loop ends, even for recursive productions.
First computeFirst(const Grammar &g) {
  const int n = g.symbolCount();
  First f{std::vector<Bits>(static_cast<size_t>(n), Bits(static_cast<size_t>(g.terminals))),
          std::vector<bool>(static_cast<size_t>(n), false)};
  for (int t = 0; t < g.terminals; ++t)
    f.sets[static_cast<size_t>(t)][static_cast<size_t>(t)] = true;
  for (bool changed = true; changed;) {
    changed = false;
    for (const Production &p : g.productions) {
      auto &lhs = f.sets[static_cast<size_t>(p.lhs)];
      bool all_nullable = true;
      for (int s : p.rhs) {
        const auto &fs = f.sets[static_cast<size_t>(s)];
        for (int t = 0; t < g.terminals; ++t)
          if (fs[static_cast<size_t>(t)] && !lhs[static_cast<size_t>(t)]) {
            lhs[static_cast<size_t>(t)] = true;
            changed = true;
          }
        // A later symbol can begin the left side only if all before it can vanish. For S : A B,
        // FIRST(B) is added to S only when A is nullable.
        if (!f.nullable[static_cast<size_t>(s)]) {
          all_nullable = false;
          break;
        }
      }
      // An empty right side skips the loop above, so its left side becomes nullable in the first
      // pass.
      if (all_nullable && !f.nullable[static_cast<size_t>(p.lhs)]) {
        f.nullable[static_cast<size_t>(p.lhs)] = true;
        changed = true;
      }
    }
  }
  return f;
}

// Returns the kernel items followed by a dot-0 item for every production reachable through a
// nonterminal after a dot. The seen set adds each item once, which also stops left recursion such
// as E : E PLUS T from looping.
std::vector<Item> closure0(const Grammar &g, const std::vector<Item> &kernel) {
  std::set<Item> seen(kernel.begin(), kernel.end());
  std::deque<Item> work(kernel.begin(), kernel.end());
  std::vector<Item> out(kernel.begin(), kernel.end());
  while (!work.empty()) {
    const Item it = work.front();
    work.pop_front();
    const Production &p = g.productions[static_cast<size_t>(it.production)];
    if (it.dot >= static_cast<int>(p.rhs.size()) || g.terminal(p.rhs[static_cast<size_t>(it.dot)]))
      continue;
    const int b = p.rhs[static_cast<size_t>(it.dot)];
    for (int k = 0; k < static_cast<int>(g.productions.size()); ++k)
      if (g.productions[static_cast<size_t>(k)].lhs == b && seen.insert({k, 0}).second) {
        work.push_back({k, 0});
        out.push_back({k, 0});
      }
  }
  return out;
}

// LR(1) closure of one kernel item with the lookahead marker (index terminals: "#").
std::map<Item, Bits> closure1(const Grammar &g, const First &f, Item kernel) {
  // One bit more than there are terminals: the last is the marker, which stands for whatever
  // lookaheads the kernel item itself turns out to have.
  const size_t width = static_cast<size_t>(g.terminals) + 1;
  std::map<Item, Bits> items;
  items[kernel] = Bits(width);
  items[kernel][width - 1] = true;
  std::deque<Item> work{kernel};
  while (!work.empty()) {
    const Item it = work.front();
    work.pop_front();
    const Production &p = g.productions[static_cast<size_t>(it.production)];
    if (it.dot >= static_cast<int>(p.rhs.size()) || g.terminal(p.rhs[static_cast<size_t>(it.dot)]))
      continue;
    // Lookaheads of the closure items: FIRST of what follows, and ours when that is nullable.
    Bits look(width);
    // For A : x . B C with only the marker, productions of B get FIRST(C), and the marker as well
    // if C is nullable. With nothing after B, the flag stays true and they inherit everything.
    bool rest_nullable = true;
    for (size_t i = static_cast<size_t>(it.dot) + 1; i < p.rhs.size(); ++i) {
      const auto &fs = f.sets[static_cast<size_t>(p.rhs[i])];
      for (int t = 0; t < g.terminals; ++t)
        if (fs[static_cast<size_t>(t)])
          look[static_cast<size_t>(t)] = true;
      if (!f.nullable[static_cast<size_t>(p.rhs[i])]) {
        rest_nullable = false;
        break;
      }
    }
    if (rest_nullable) {
      const Bits &mine = items[it];
      for (size_t t = 0; t < width; ++t)
        if (mine[t])
          look[t] = true;
    }
    const int b = p.rhs[static_cast<size_t>(it.dot)];
    for (int k = 0; k < static_cast<int>(g.productions.size()); ++k) {
      if (g.productions[static_cast<size_t>(k)].lhs != b)
        continue;
      const Item next{k, 0};
      auto [pos, added] = items.try_emplace(next, Bits(width));
      // An item is queued again whenever its set grows, not just when it is new, because the items
      // it expands to may inherit the added lookaheads.
      bool grew = added;
      for (size_t t = 0; t < width; ++t)
        if (look[t] && !pos->second[t]) {
          pos->second[t] = true;
          grew = true;
        }
      if (grew)
        work.push_back(next);
    }
  }
  return items;
}

} // namespace

// Runs in an order that matters: all states and transitions first, then the lookaheads, which need
// every target state to exist, and last the reductions, which need the finished lookaheads.
Automaton buildLalr(const Grammar &g) {
  Automaton a;
  std::map<std::vector<Item>, int> known;
  // Returns the number of the state with this kernel, appending a state if there is none. Sorting
  // makes the same set of items match whatever order it was collected in.
  auto stateOf = [&](std::vector<Item> kernel) {
    std::sort(kernel.begin(), kernel.end());
    if (auto it = known.find(kernel); it != known.end())
      return it->second;
    const int n = static_cast<int>(a.states.size());
    known[kernel] = n;
    a.states.push_back({kernel, {}, {}});
    return n;
  };
  stateOf({{0, 0}});
  // The list grows while it is walked, and the loop ends when no new kernel turns up. stateOf may
  // reallocate a.states, so the state is reached by index each time and no reference to it is held
  // across the call.
  for (size_t s = 0; s < a.states.size(); ++s) {
    std::map<int, std::vector<Item>> moves;
    for (const Item &it : closure0(g, a.states[s].kernel)) {
      const Production &p = g.productions[static_cast<size_t>(it.production)];
      if (it.dot < static_cast<int>(p.rhs.size()))
        moves[p.rhs[static_cast<size_t>(it.dot)]].push_back({it.production, it.dot + 1});
    }
    // The map yields symbols in ascending index order, so the numbering of the states depends only
    // on the grammar.
    for (auto &[symbol, kernel] : moves) {
      const int target = stateOf(kernel);
      a.states[s].transitions[symbol] = target;
    }
  }

  // Lookaheads of kernel items.
  const First f = computeFirst(g);
  // Also the position of the marker bit in the sets closure1 returns; the sets in look have no
  // such bit.
  const size_t nt = static_cast<size_t>(g.terminals);
  // look[s][k] holds the lookaheads of kernel item k of state s; propagate[s][k] lists the (state,
  // kernel item) pairs that must receive them too.
  std::vector<std::vector<Bits>> look(a.states.size());
  std::vector<std::vector<std::vector<std::pair<int, int>>>> propagate(a.states.size());
  // The item is always found for the call below, since the target's kernel was built from the same
  // moves.
  auto kernelIndex = [&](int state, Item it) {
    const auto &k = a.states[static_cast<size_t>(state)].kernel;
    return static_cast<int>(std::find(k.begin(), k.end(), it) - k.begin());
  };
  for (size_t s = 0; s < a.states.size(); ++s) {
    look[s].assign(a.states[s].kernel.size(), Bits(nt));
    propagate[s].resize(a.states[s].kernel.size());
  }
  for (size_t s = 0; s < a.states.size(); ++s) {
    for (size_t k = 0; k < a.states[s].kernel.size(); ++k) {
      // Closing one kernel item at a time lets the marker tell which item a lookahead is inherited
      // from. Real terminals in the set arise here whatever that item's own lookaheads are, and go
      // straight to the target.
      for (const auto &[it, la] : closure1(g, f, a.states[s].kernel[k])) {
        const Production &p = g.productions[static_cast<size_t>(it.production)];
        if (it.dot >= static_cast<int>(p.rhs.size()))
          continue;
        const int target = a.states[s].transitions.at(p.rhs[static_cast<size_t>(it.dot)]);
        const int ti = kernelIndex(target, {it.production, it.dot + 1});
        for (size_t t = 0; t < nt; ++t)
          if (la[t])
            look[static_cast<size_t>(target)][static_cast<size_t>(ti)][t] = true;
        if (la[nt])
          propagate[s][k].emplace_back(target, ti);
      }
    }
  }
  // Passes repeat because a set may grow after its item was visited, for instance around a cycle
  // of states. No move leads to the start item of state 0, since moved items have a dot of at
  // least 1, so its set stays empty.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t s = 0; s < a.states.size(); ++s)
      for (size_t k = 0; k < a.states[s].kernel.size(); ++k)
        for (const auto &[ts, ti] : propagate[s][k])
          for (size_t t = 0; t < nt; ++t)
            if (look[s][k][t] && !look[static_cast<size_t>(ts)][static_cast<size_t>(ti)][t]) {
              look[static_cast<size_t>(ts)][static_cast<size_t>(ti)][t] = true;
              changed = true;
            }
  }

  // Reductions of complete items (kernel items, and empty productions of the closure), with
  // the conflicts resolved.
  for (size_t s = 0; s < a.states.size(); ++s) {
    LrState &st = a.states[s];
    std::map<int, std::vector<int>> reducers; // terminal -> productions
    for (size_t k = 0; k < st.kernel.size(); ++k) {
      const Item &it = st.kernel[k];
      if (it.dot == static_cast<int>(g.productions[static_cast<size_t>(it.production)].rhs.size()))
        for (size_t t = 0; t < nt; ++t)
          if (look[s][k][t])
            reducers[static_cast<int>(t)].push_back(it.production);
    }
    // Empty productions appear only in the closure, never in a kernel. The marker is replaced here
    // by the final lookaheads of kernel item k, so this must follow the propagation. Several
    // kernel items may add the same production, hence the unique below.
    for (size_t k = 0; k < st.kernel.size(); ++k)
      for (const auto &[it, la] : closure1(g, f, st.kernel[k]))
        if (g.productions[static_cast<size_t>(it.production)].rhs.empty())
          for (size_t t = 0; t < nt; ++t)
            if (la[t] || (la[nt] && look[s][k][t]))
              reducers[static_cast<int>(t)].push_back(it.production);
    for (auto &[t, prods] : reducers) {
      std::sort(prods.begin(), prods.end());
      prods.erase(std::unique(prods.begin(), prods.end()), prods.end());
      const std::string on = "on " + g.names[static_cast<size_t>(t)] + ": ";
      // A shift wins over every reduction on the same terminal: each one passed over is reported
      // and none is stored.
      if (st.transitions.count(t)) {
        for (int p : prods)
          a.conflicts.push_back(on + "shift over reducing " +
                                g.describe(g.productions[static_cast<size_t>(p)]));
        continue;
      }
      // Among several reductions the lowest index wins, the production written first in the
      // grammar. With 4 and 7, 4 is stored and one conflict is reported.
      for (size_t i = 1; i < prods.size(); ++i)
        a.conflicts.push_back(on + "reducing " +
                              g.describe(g.productions[static_cast<size_t>(prods[0])]) + " over " +
                              g.describe(g.productions[static_cast<size_t>(prods[i])]));
      st.reductions[t] = prods[0];
    }
  }
  // The messages carry no state number, so the same conflict in several states gives equal texts.
  // Sorting brings them together for unique, which removes only neighbours.
  std::sort(a.conflicts.begin(), a.conflicts.end());
  a.conflicts.erase(std::unique(a.conflicts.begin(), a.conflicts.end()), a.conflicts.end());
  return a;
}

} // namespace lrgen
