// The grammar text reader.
#include "grammar.hpp"

#include <map>
#include <sstream>
#include <stdexcept>

namespace lrgen {
namespace {

[[noreturn]] void fault(int line, const std::string &what) {
  throw std::runtime_error("grammar line " + std::to_string(line) + ": " + what);
}

bool isNumber(const std::string &s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

// Gives text such as "expr : expr PLUS term @3". Rule 0 is left out, and an empty right side
// leaves just "expr :".
std::string Grammar::describe(const Production &p) const {
  std::string out = names[p.lhs] + " :";
  for (int s : p.rhs)
    out += " " + names[s];
  if (p.rule)
    out += " @" + std::to_string(p.rule);
  return out;
}

// Works in two passes. The first only gathers declarations and productions; the second gives out
// symbol indexes and resolves names. A production may therefore use a nonterminal defined further
// down, and %end may stand before its %token.
Grammar readGrammar(std::istream &in) {
  struct Pending {
    std::string lhs;
    std::vector<std::string> rhs;
    int rule;
    int line;
  };
  // Keeps the order of declaration, which becomes the order of the terminal indexes. The map
  // beside it serves only the checks on names.
  std::vector<std::pair<std::string, int>> tokens;
  std::map<std::string, int> token_line;
  std::vector<Pending> pending;
  std::string start, end, error;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (const auto hash = text.find('#'); hash != std::string::npos)
      text.erase(hash);
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
      w.push_back(word);
    if (w.empty())
      continue;
    if (w[0] == "%token") {
      if (w.size() != 3 || !isNumber(w[2]) || std::stoi(w[2]) < 1 || std::stoi(w[2]) > 32767)
        fault(line, "%token needs a name and a code from 1 to 32767");
      if (token_line.count(w[1]))
        fault(line, "terminal " + w[1] + " declared twice");
      token_line[w[1]] = line;
      tokens.emplace_back(w[1], std::stoi(w[2]));
    } else if (w[0] == "%start" || w[0] == "%end" || w[0] == "%error") {
      if (w.size() != 2)
        fault(line, w[0] + " needs one name");
      (w[0] == "%start" ? start : w[0] == "%end" ? end : error) = w[1];
    } else if (w.size() >= 2 && w[1] == ":") {
      Pending p{w[0], {}, 0, line};
      for (size_t i = 2; i < w.size(); ++i) {
        // A word starting with @ is taken as a rule number, so no symbol on a right side can begin
        // with that character.
        if (w[i][0] == '@') {
          if (i + 1 != w.size() || !isNumber(w[i].substr(1)))
            fault(line, "a rule number is @ and digits at the end of the production");
          p.rule = std::stoi(w[i].substr(1));
        } else {
          p.rhs.push_back(w[i]);
        }
      }
      pending.push_back(p);
    } else {
      fault(line, "neither a declaration nor a production");
    }
  }
  if (start.empty() || end.empty())
    throw std::runtime_error("grammar: %start and %end are required");

  Grammar g;
  std::map<std::string, int> index;
  // The index is the size before the push, which keeps names and codes parallel and index pointing
  // at both.
  auto add = [&](const std::string &name, int code) {
    index[name] = static_cast<int>(g.names.size());
    g.names.push_back(name);
    g.codes.push_back(code);
  };
  int bottom = 0;
  for (const auto &[name, code] : tokens)
    bottom = std::max(bottom, code);
  // One above the highest declared code, so the marker shares its code with no token: codes 10 and
  // 300 give 301. It has to be added first to become symbol 0.
  add("$bottom", bottom + 1);
  for (const auto &[name, code] : tokens)
    add(name, code);
  // Counted after the last token and before the first nonterminal, because terminal() does nothing
  // but compare an index with this number.
  g.terminals = static_cast<int>(g.names.size());
  add("$accept", 0);
  for (const Pending &p : pending) {
    if (token_line.count(p.lhs))
      fault(p.line, "terminal " + p.lhs + " on the left of a production");
    if (!index.count(p.lhs))
      add(p.lhs, 0);
  }
  // The count test comes first because index[end] on an unknown name would insert it with index 0,
  // the bottom marker.
  if (!index.count(end) || !g.terminal(index[end]))
    throw std::runtime_error("grammar: %end names no terminal");
  g.end = index[end];
  if (!error.empty()) {
    if (!index.count(error) || !g.terminal(index[error]))
      throw std::runtime_error("grammar: %error names no terminal");
    g.error = index[error];
  }
  if (!index.count(start) || g.terminal(index[start]))
    throw std::runtime_error("grammar: %start names no nonterminal");
  g.start = index[start];
  // Must be pushed before the others to be production 0, from which buildLalr starts. Its rule and
  // line are 0, as it stands nowhere in the text.
  g.productions.push_back({index["$accept"], {0, g.start, g.end}, 0, 0});
  for (const Pending &p : pending) {
    Production out{index[p.lhs], {}, p.rule, p.line};
    for (const std::string &s : p.rhs) {
      if (!index.count(s))
        fault(p.line, "symbol " + s + " is neither a terminal nor on the left of a production");
      out.rhs.push_back(index[s]);
    }
    g.productions.push_back(out);
  }
  return g;
}

} // namespace lrgen
