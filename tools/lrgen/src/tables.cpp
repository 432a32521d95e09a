// Packing the LALR automaton: states that only reduce become their apply state, read states keep
// their most frequent reduction as the default, goto states their most frequent successor.
#include "tables.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

namespace lrgen {
namespace {

int mostFrequent(const std::map<int, int> &counts) {
  int best = 0, most = -1;
  for (const auto &[value, n] : counts)
    if (n > most) {
      best = value;
      most = n;
    }
  return best;
}

} // namespace

PackedTables packTables(const Grammar &g, const Automaton &a) {
  const int n = static_cast<int>(a.states.size());
  // A state without moves whose every complete item is one production is that reduction.
  std::vector<int> only(static_cast<size_t>(n), -1);
  for (int s = 0; s < n; ++s) {
    const LrState &st = a.states[static_cast<size_t>(s)];
    if (!st.transitions.empty())
      continue;
    const int p = st.kernel.front().production;
    bool one = std::all_of(st.kernel.begin(), st.kernel.end(),
                           [&](const Item &it) { return it.production == p; });
    for (const auto &[t, q] : st.reductions)
      one = one && q == p;
    if (one)
      only[static_cast<size_t>(s)] = p;
  }

  PackedTables out;
  out.error_code = g.error >= 0 ? g.codes[static_cast<size_t>(g.error)] : 0;
  std::vector<int> read_number(static_cast<size_t>(n), 0);
  int reads = 0;
  for (int s = 0; s < n; ++s)
    if (only[static_cast<size_t>(s)] < 0)
      read_number[static_cast<size_t>(s)] = ++reads;
  out.first_goto = reads + 1;

  std::vector<int> goto_number(static_cast<size_t>(g.symbolCount()), 0);
  std::vector<int> nonterminals;
  for (int sym = g.terminals; sym < g.symbolCount(); ++sym) {
    if (g.names[static_cast<size_t>(sym)] == "$accept")
      continue;
    goto_number[static_cast<size_t>(sym)] = out.first_goto + static_cast<int>(nonterminals.size());
    nonterminals.push_back(sym);
  }
  out.first_apply = out.first_goto + static_cast<int>(nonterminals.size());

  std::map<std::tuple<int, int, int>, int> apply_of;
  std::vector<int> apply_number(g.productions.size(), 0);
  std::vector<std::array<int, 3>> applies;
  for (size_t p = 0; p < g.productions.size(); ++p) {
    const Production &pr = g.productions[p];
    const auto key = std::make_tuple(pr.rule, static_cast<int>(pr.rhs.size()), pr.lhs);
    auto [pos, added] =
        apply_of.try_emplace(key, out.first_apply + static_cast<int>(applies.size()));
    if (added)
      applies.push_back({pr.rule, static_cast<int>(pr.rhs.size()),
                         p == 0 ? 0 : goto_number[static_cast<size_t>(pr.lhs)]});
    apply_number[p] = pos->second;
  }
  auto target = [&](int s) {
    return only[static_cast<size_t>(s)] >= 0
               ? apply_number[static_cast<size_t>(only[static_cast<size_t>(s)])]
               : read_number[static_cast<size_t>(s)];
  };

  // Read states and their action lists.
  for (int s = 0; s < n; ++s) {
    if (only[static_cast<size_t>(s)] >= 0)
      continue;
    const LrState &st = a.states[static_cast<size_t>(s)];
    std::map<int, int> uses;
    for (const auto &[t, p] : st.reductions)
      ++uses[p];
    // A state that takes the error symbol reduces only on its lookaheads, so that an error is
    // found there and recovers through its own error production.
    const bool takes_error = g.error >= 0 && st.transitions.count(g.error);
    const int fallback = uses.empty() || takes_error ? -1 : mostFrequent(uses);
    std::vector<std::array<int, 2>> list;
    for (const auto &[sym, to] : st.transitions)
      if (g.terminal(sym))
        list.push_back({g.codes[static_cast<size_t>(sym)], target(to)});
    for (const auto &[t, p] : st.reductions)
      if (p != fallback)
        list.push_back({g.codes[static_cast<size_t>(t)], -apply_number[static_cast<size_t>(p)]});
    std::sort(list.begin(), list.end());
    const int first = static_cast<int>(out.actions.size()) + 1;
    out.actions.insert(out.actions.end(), list.begin(), list.end());
    out.states.push_back({list.empty() ? 0 : first, static_cast<int>(list.size()),
                          fallback < 0 ? 0 : -apply_number[static_cast<size_t>(fallback)]});
  }

  // Goto states: the default successor, the others in the comb vector.
  out.comb_first = static_cast<int>(out.actions.size()) + 1;
  std::vector<std::array<int, 2>> comb; // comb[i - comb_first]
  std::vector<std::array<int, 3>> gotos(nonterminals.size());
  std::vector<size_t> order(nonterminals.size());
  std::vector<std::vector<std::pair<int, int>>> rows(nonterminals.size());
  for (size_t k = 0; k < nonterminals.size(); ++k) {
    order[k] = k;
    std::map<int, int> counts;
    for (int s = 0; s < n; ++s) {
      const auto &tr = a.states[static_cast<size_t>(s)].transitions;
      if (auto it = tr.find(nonterminals[k]); it != tr.end()) {
        rows[k].emplace_back(read_number[static_cast<size_t>(s)], target(it->second));
        ++counts[target(it->second)];
      }
    }
    const int fallback = counts.empty() ? 0 : mostFrequent(counts);
    gotos[k] = {0, 0, fallback};
    rows[k].erase(std::remove_if(rows[k].begin(), rows[k].end(),
                                 [&](const auto &e) { return e.second == fallback; }),
                  rows[k].end());
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t x, size_t y) { return rows[x].size() > rows[y].size(); });
  for (size_t k : order) {
    if (rows[k].empty())
      continue;
    const int lowest = rows[k].front().first;
    for (int base = out.comb_first - lowest;; ++base) {
      const bool fits = std::all_of(rows[k].begin(), rows[k].end(), [&](const auto &e) {
        const size_t i = static_cast<size_t>(base + e.first - out.comb_first);
        return i >= comb.size() || comb[i][0] == 0;
      });
      if (!fits)
        continue;
      for (const auto &[q, to] : rows[k]) {
        const size_t i = static_cast<size_t>(base + q - out.comb_first);
        if (i >= comb.size())
          comb.resize(i + 1, {0, 0});
        comb[i] = {static_cast<int>(k) + 1, to};
      }
      gotos[k][0] = base;
      break;
    }
  }
  out.actions.insert(out.actions.end(), comb.begin(), comb.end());
  out.states.insert(out.states.end(), gotos.begin(), gotos.end());
  out.states.insert(out.states.end(), applies.begin(), applies.end());
  if (out.states.size() > 32767 || out.actions.size() > 32767)
    throw std::runtime_error("the tables exceed 16-bit state or action numbers");
  return out;
}

void writeTables(std::ostream &out, const PackedTables &t, const std::string &name,
                 const std::string &grammar_file) {
  out << "// Generated by lrgen from " << grammar_file << ". Do not edit.\n";
  out << "#include \"macro_parse_tables.h\"\n\nnamespace {\n\n";
  out << "const int16_t states[" << t.states.size() << "][3] = {\n";
  for (const auto &s : t.states)
    out << "    {" << s[0] << ", " << s[1] << ", " << s[2] << "},\n";
  out << "};\n\nconst int16_t actions[" << std::max<size_t>(t.actions.size(), 1) << "][2] = {\n";
  for (const auto &a : t.actions)
    out << "    {" << a[0] << ", " << a[1] << "},\n";
  if (t.actions.empty())
    out << "    {0, 0},\n";
  out << "};\n\n} // namespace\n\n";
  out << "extern \"C\" const PARSE_TABLES " << name << " = {" << t.first_goto << ", "
      << t.first_apply << ", " << t.comb_first << ", " << t.actions.size() << ", "
      << t.states.size() << ", " << t.error_code << ", states, actions};\n";
}

} // namespace lrgen
