#include "compare.hpp"
#include "text.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace dbgdiff {

namespace {

// The character of an escape sequence at TEXT[AT] (after the backslash);
// AT is left after it.
int escaped(const std::string &text, size_t &at) {
  if (at >= text.size())
    return -1;
  const char c = text[at++];
  switch (c) {
  case 'n':
    return '\n';
  case 't':
    return '\t';
  case 'r':
    return '\r';
  case 'a':
    return '\a';
  case 'b':
    return '\b';
  case 'f':
    return '\f';
  case 'v':
    return '\v';
  case 'x': {
    int value = 0, digits = 0;
    while (at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])) && digits < 2) {
      value = value * 16 + std::stoi(std::string(1, text[at++]), nullptr, 16);
      ++digits;
    }
    return digits != 0 ? value : -1;
  }
  default:
    if (c >= '0' && c <= '7') {
      int value = c - '0';
      for (int digits = 1; digits < 3 && at < text.size() && text[at] >= '0' && text[at] <= '7';
           ++digits)
        value = value * 8 + (text[at++] - '0');
      return value;
    }
    return static_cast<unsigned char>(c);
  }
}

// A character literal 'c' at the start of TEXT: its code.
std::optional<int> character(const std::string &text) {
  if (text.size() < 3 || text[0] != '\'')
    return std::nullopt;
  size_t at = 1;
  int code = static_cast<unsigned char>(text[at++]);
  if (code == '\\')
    code = escaped(text, at);
  if (code < 0 || at >= text.size() || text[at] != '\'')
    return std::nullopt;
  return code;
}

// An integer the engine shows: a number (decimal or 0x hexadecimal),
// perhaps followed by a character or an enumerator's name in a comment, or a
// character alone.
struct Shown_Integer {
  int64_t value = 0;
  bool as_character = false; // only a character literal: its code is a byte
  std::string enumerator;
};

std::optional<Shown_Integer> integer(const std::string &raw) {
  const std::string text = trimmed(raw);
  Shown_Integer out;
  if (auto code = character(text)) {
    out.value = *code;
    out.as_character = true;
    return out;
  }
  if (text == "true" || text == "false") {
    out.value = text == "true";
    return out;
  }
  const char *start = text.c_str();
  char *end = nullptr;
  const bool negative = !text.empty() && text[0] == '-';
  errno = 0;
  const uint64_t magnitude = std::strtoull(negative ? start + 1 : start, &end, 0);
  if (end == start || end == start + (negative ? 1 : 0) || errno != 0)
    return std::nullopt;
  out.value = negative ? -int64_t(magnitude) : int64_t(magnitude);
  const std::string rest = trimmed(end);
  if (rest.empty())
    return out;
  if (rest.rfind("/*", 0) == 0 && rest.size() > 4 && rest.compare(rest.size() - 2, 2, "*/") == 0) {
    out.enumerator = trimmed(rest.substr(2, rest.size() - 4));
    return out;
  }
  if (character(rest))
    return out;
  return std::nullopt;
}

// The first hexadecimal word of TEXT (with or without 0x).
std::optional<uint64_t> address(const std::string &raw) {
  std::string text = trimmed(raw);
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0)
    text = text.substr(2);
  size_t length = 0;
  while (length < text.size() && std::isxdigit(static_cast<unsigned char>(text[length])))
    ++length;
  if (length == 0 || length > 16)
    return std::nullopt;
  if (length < text.size() && !std::isspace(static_cast<unsigned char>(text[length])))
    return std::nullopt;
  return std::stoull(text.substr(0, length), nullptr, 16);
}

// A floating value and the significant digits its text gives.
struct Shown_Float {
  long double value = 0;
  int digits = 0;
};

std::optional<Shown_Float> floating(const std::string &raw) {
  const std::string text = trimmed(raw);
  char *end = nullptr;
  Shown_Float out;
  out.value = std::strtold(text.c_str(), &end);
  if (end == text.c_str())
    return std::nullopt;
  const std::string number = text.substr(0, size_t(end - text.c_str()));
  bool leading = true;
  for (char c : number) {
    if (c == 'e' || c == 'E')
      break;
    if (!std::isdigit(static_cast<unsigned char>(c)))
      continue;
    if (leading && c == '0')
      continue;
    leading = false;
    ++out.digits;
  }
  // Only a word of gdb's (the NaN's payload) may follow.
  const std::string rest = trimmed(end);
  if (!rest.empty() && rest[0] != '(')
    return std::nullopt;
  return out;
}

bool same_floating(const Shown_Float &a, const Shown_Float &b) {
  if (std::isnan(a.value) || std::isnan(b.value))
    return std::isnan(a.value) && std::isnan(b.value);
  if (std::isinf(a.value) || std::isinf(b.value))
    return a.value == b.value;
  if (a.value == b.value)
    return true;
  // Each text is within half a unit of its last digit of the value.
  auto half_unit = [](const Shown_Float &f) {
    if (f.value == 0)
      return 0.5L * std::pow(10.0L, -std::max(1, f.digits));
    const long double exponent = std::floor(std::log10(std::fabs(f.value)));
    return 0.5L * std::pow(10.0L, exponent - std::max(1, f.digits) + 1);
  };
  // Reading each text rounds it to a long double: up to half a unit of its last place more.
  auto last_place = [](long double v) {
    return 0.5L * std::fabs(std::nextafter(v, std::copysign(HUGE_VALL, v)) - v);
  };
  return std::fabs(a.value - b.value) <=
         (half_unit(a) + half_unit(b)) * 1.000001L + last_place(a.value) + last_place(b.value);
}

// A C string literal "..." of the engine: its bytes.
std::optional<std::string> string_literal(const std::string &raw) {
  const std::string text = trimmed(raw);
  if (text.size() < 2 || text.front() != '"' || text.back() != '"')
    return std::nullopt;
  std::string out;
  for (size_t at = 1; at + 1 < text.size();) {
    char c = text[at++];
    if (c != '\\') {
      out += c;
      continue;
    }
    const int code = escaped(text, at);
    if (code < 0)
      return std::nullopt;
    out += char(code);
  }
  return out;
}

std::string bytes_of(const std::string &hex) {
  std::string out;
  for (size_t at = 0; at + 1 < hex.size(); at += 2)
    out += char(std::stoi(hex.substr(at, 2), nullptr, 16));
  return out;
}

int64_t truncated(int64_t value, int64_t size) {
  if (size <= 0 || size >= 8)
    return value;
  const uint64_t mask = (uint64_t(1) << (8 * size)) - 1;
  return int64_t(uint64_t(value) & mask);
}

std::string where_text(const Place &place) {
  if (place.exited)
    return "(the program has ended)";
  char pc[16];
  std::snprintf(pc, sizeof pc, "0x%x", place.pc);
  return place.function + " " + place.file + ":" + std::to_string(place.line) + " at " + pc +
         (place.cut.empty() ? ", frame " + std::to_string(place.depth) + " from main"
                            : ", walked to frame " + std::to_string(place.depth - 1));
}

std::string left_text(const Place &place) {
  if (place.left_at == 0)
    return "(no stop outside the code with lines)";
  char pc[16];
  std::snprintf(pc, sizeof pc, "0x%x", place.left_at);
  return std::string("stopped outside the code with lines at ") + pc;
}

// The shortest text of a string the engine has cut: its limit of 2000
// bytes, less a closing quote, the terminating zero and an escape that did
// not fit.
constexpr size_t longest_engine_string = 1994;

std::string gdb_failure(const Json &gdb) { return "gdb gives no value: " + gdb["e"].text; }

// Whether the engine's string literal TEXT, whose bytes are SHOWN, shows HELD: the same
// bytes, or the start of a longer string the engine cut at its limit.
bool shows_string(const std::string &text, const std::string &shown, const std::string &held) {
  return shown == held || (text.size() >= longest_engine_string && held.size() > shown.size() &&
                           held.compare(0, shown.size(), shown) == 0);
}

std::string frames_text(const std::vector<Frame_Place> &frames) {
  std::string out;
  for (const Frame_Place &frame : frames)
    out += (out.empty() ? "" : " < ") + (frame.function.empty() ? "??" : frame.function) + ":" +
           std::to_string(frame.line);
  return out.empty() ? "(no frames)" : out;
}

// The engine's name of a function and gdb's are the same function's: code
// that no symbol holds is named by its address in the engine's stack, where
// gdb has no name (its "??").
bool same_function(const std::string &engine, const std::string &gdb) {
  if (engine == gdb)
    return true;
  return gdb.empty() && engine.size() > 2 && engine.rfind("0x", 0) == 0 &&
         engine.find_first_not_of("0123456789ABCDEFabcdef", 2) == std::string::npos;
}

// Whether the engine's node says it has no value, all of it: an object kept nowhere is shown
// with the members its type has, each without a value (one at least says so); LEAVES counts
// those that say so.
bool no_value_anywhere(const Engine_Node &node, size_t &leaves) {
  if (node.tag == 3 || node.tag == 8) {
    ++leaves;
    return node.text == "No value is available.";
  }
  for (const Engine_Node &child : node.children)
    if (!no_value_anywhere(child, leaves))
      return false;
  return node.tag == 4 || node.tag == 5 || node.tag == 11;
}

bool no_value_anywhere(const Engine_Node &node) {
  size_t leaves = 0;
  return no_value_anywhere(node, leaves) && leaves != 0;
}

// Both sides refuse the value: gdb with an error (not <optimized out>), the
// engine refusing the expression or saying it has no value (an aggregate's
// every member saying so).
// Whether no part of the engine's value could be read: an aggregate whose
// every member says so, where gdb refuses the whole.
bool nothing_read(const Engine_Node &node) {
  if (node.tag == 3 || node.tag == 8)
    return node.text == "The value cannot be read.";
  if (node.children.empty())
    return false;
  return std::all_of(node.children.begin(), node.children.end(), nothing_read);
}

bool both_refuse(const Json &gdb, const Engine_Value &engine) {
  if (!gdb.has("e"))
    return false;
  return engine.refused ||
         ((engine.node.tag == 3 || engine.node.tag == 8) &&
          engine.node.text == "No value is available.") ||
         ((engine.node.tag == 4 || engine.node.tag == 5 || engine.node.tag == 11) &&
          (nothing_read(engine.node) || no_value_anywhere(engine.node)));
}

// Where the two lists of frames first differ; empty when they are the same.
// A stack the engine could not walk further (CUT) is gdb's as far as it
// goes: what gdb lists past it is judged apart (past_walk).
std::string frames_difference(const std::vector<Frame_Place> &engine,
                              const std::vector<Frame_Place> &gdb, const std::string &cut = {}) {
  for (size_t i = 0; i < engine.size() && i < gdb.size(); ++i)
    if (!same_function(engine[i].function, gdb[i].function) || engine[i].line != gdb[i].line)
      return "frame " + std::to_string(i);
  if (engine.size() != gdb.size() && !(!cut.empty() && engine.size() < gdb.size()))
    return std::to_string(engine.size()) + " frames where gdb lists " + std::to_string(gdb.size());
  return {};
}

std::string engine_frames_text(const Engine_Stop &stop) {
  const std::string walked = frames_text(stop.frames);
  return stop.frames_cut.empty() ? walked : walked + " < [" + stop.frames_cut + "]";
}

// Whether the two stand at the same place; gdb's frames past the end of a
// stack the engine could not walk further are judged apart (past_walk).
bool same_place(const Place &e, const Place &g) {
  return e.exited == g.exited &&
         (g.exited ||
          (same_function(e.function, g.function) && e.line == g.line && e.pc == g.pc &&
           e.file == g.file && (e.depth == g.depth || (!e.cut.empty() && e.depth < g.depth))));
}

// gdb's frames past the end of a stack the engine could not walk further
// (gdb's guess of the caller of code without call-frame information, from its
// prologue); empty when gdb lists none.
std::string past_walk(const Engine_Stop &e, const Gdb_Stop &g) {
  if (e.place.cut.empty() || g.place.exited)
    return {};
  if (e.frames_cut.empty() || g.frames.size() <= e.frames.size())
    return g.place.depth > e.place.depth ? "frame " + std::to_string(g.place.depth) + " from main"
                                         : std::string();
  std::vector<Frame_Place> more(g.frames.begin() + std::ptrdiff_t(e.frames.size()), g.frames.end());
  return frames_text(more);
}

} // namespace

std::string engine_text(const Engine_Node &node) {
  if (node.tag == 3 || node.tag == 8)
    return node.text;
  const bool members = node.tag == 4 || node.tag == 11;
  std::string out = members ? "{" : "[";
  for (const Engine_Node &child : node.children) {
    if (out.size() > 1)
      out += ", ";
    if (members)
      out += child.name + " = ";
    out += engine_text(child);
  }
  if (node.children.size() < node.count)
    out += out.size() > 1 ? ", ..." : "...";
  return out + (members ? "}" : "]");
}

namespace {

// gdb's members with those of each unnamed structure or union member in its
// place: the twin carries them as the enclosing structure's own.
void flatten_unnamed(const std::vector<Json> &members, std::vector<Json> &out) {
  for (const Json &member : members) {
    const Json &value = member.items.size() > 1 ? member.items[1] : member;
    if (member.items.size() > 1 && member.items[0].text.empty() && value.has("m"))
      flatten_unnamed(value["m"].items, out);
    else
      out.push_back(member);
  }
}

} // namespace

namespace {

// PATH with each element's index written "[]".
std::string without_indices(const std::string &path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    out += path[i];
    if (path[i] != '[')
      continue;
    while (i + 1 < path.size() && path[i + 1] != ']')
      ++i;
  }
  return out;
}

// The listed part PATH is, or -1.
int left_out(const std::string &path, const Unwritten *unwritten) {
  if (unwritten == nullptr || path.empty())
    return -1;
  const std::string plain = without_indices(path);
  for (size_t i = 0; i < unwritten->paths.size(); ++i) {
    const std::string &end = unwritten->paths[i];
    if (plain.size() >= end.size() &&
        plain.compare(plain.size() - end.size(), end.size(), end) == 0)
      return int(i);
  }
  return -1;
}

} // namespace

namespace {

// A bool as gdb prints it: true, false, or the number its byte holds.
std::string bool_text(int64_t value) {
  return value == 1 ? "true" : value == 0 ? "false" : std::to_string(value);
}

// Each difference between gdb's value and the engine's, into OUT: those of every element and
// member, past the first.
void differences(const Json &gdb, const Engine_Node &engine, const std::string &path,
                 Unwritten *unwritten, std::vector<std::string> &out) {
  // A part left out is compared all the same: a row that no longer hides a difference is told.
  if (const int part = left_out(path, unwritten); part >= 0) {
    std::vector<std::string> hidden;
    differences(gdb, engine, path, nullptr, hidden);
    if (!hidden.empty())
      ++unwritten->skipped[size_t(part)];
    return;
  }
  const std::string at = path.empty() ? "" : path + ": ";
  const bool shown = engine.tag == 3 || engine.tag == 8;
  // A variable the compiler kept nowhere: the engine says it has no value.
  if (gdb.has("gone")) {
    if (!no_value_anywhere(engine))
      out.push_back(at + "a value where gdb gives none (optimized out)");
    return;
  }
  if (gdb.has("e")) {
    out.push_back(at + gdb_failure(gdb));
    return;
  }
  if (gdb.has("incomplete")) {
    if (!shown || engine.text != "<incomplete type>")
      out.push_back(at + "not an object of an incomplete type");
    return;
  }
  if (gdb.has("i")) {
    auto number = shown ? integer(engine.text) : std::nullopt;
    if (!number) {
      out.push_back(at + "not an integer");
      return;
    }
    if (engine.tag == 8) {
      out.push_back(at + "an integer shown as a pointer");
      return;
    }
    const int64_t size = gdb["z"].number;
    const int64_t expected = gdb["i"].number;
    const bool same = number->as_character
                          ? truncated(number->value, size) == truncated(expected, size)
                          : number->value == expected;
    if (!same) {
      out.push_back(at + std::to_string(number->value) + " where gdb gives " +
                    std::to_string(expected));
      return;
    }
    if (gdb.has("bool")) {
      if (trimmed(engine.text) != bool_text(expected))
        out.push_back(at + "a bool shown as " + trimmed(engine.text));
      return;
    }
    // Characters may show as characters; wider integers as numbers.
    if (number->as_character && size > 1) {
      out.push_back(at + "an integer shown as a character");
      return;
    }
    const std::string &name = gdb["name"].text;
    const bool named =
        !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
    if (named && number->enumerator != name)
      out.push_back(
          at + (number->enumerator.empty() ? "no enumerator" : "enumerator " + number->enumerator) +
          " where gdb gives " + name);
    return;
  }
  if (gdb.has("a")) {
    // A character pointer may show the string it points to.
    if (auto text = string_literal(engine.text);
        text && gdb["str"].kind == Json::Kind::text && !gdb.has("ref")) {
      if (!shows_string(engine.text, *text, bytes_of(gdb["str"].text)))
        out.push_back(at + "another string than the pointer's");
      return;
    }
    std::string text = shown ? trimmed(engine.text) : std::string();
    // A reference gdb shows by its address, "@0x...".
    if (gdb.has("ref")) {
      if (text.rfind('@', 0) != 0) {
        out.push_back(at + "not a reference's address");
        return;
      }
      text.erase(0, 1);
    }
    auto address = shown ? dbgdiff::address(text) : std::nullopt;
    if (!address)
      out.push_back(at + "not an address");
    else if (*address != uint64_t(uint32_t(gdb["a"].number)))
      out.push_back(at + "another address");
    return;
  }
  if (gdb.has("f")) {
    const std::optional<Shown_Float> ours = floating(engine.tag == 3 ? engine.text : "");
    const std::optional<Shown_Float> theirs = floating(gdb["f"].text);
    if (!ours)
      out.push_back(at + "not a floating value");
    // A long double whose bits are no number the processor takes (an
    // unnormal): the processor loads it as a NaN.
    else if (gdb["f"].text == "<invalid float value>") {
      if (!std::isnan(ours->value))
        out.push_back(at + "a number where the bits are none");
    } else if (!theirs)
      out.push_back(at + "gdb's text is no floating value");
    else if (!same_floating(*ours, *theirs))
      out.push_back(at + "another floating value");
    return;
  }
  if (gdb.has("s")) {
    const std::string bytes = bytes_of(gdb["s"].text);
    if (engine.tag == 3) {
      auto text = string_literal(engine.text);
      if (!text)
        out.push_back(at + "not a string");
      else if (!shows_string(engine.text, *text, bytes.substr(0, bytes.find('\0'))))
        out.push_back(at + "another string");
      return;
    }
    if (engine.tag != 5) {
      out.push_back(at + "not an array of characters");
      return;
    }
    if (engine.count != bytes.size())
      out.push_back(at + std::to_string(engine.count) + " elements where gdb gives " +
                    std::to_string(bytes.size()));
    for (size_t i = 0; i < engine.children.size() && i < bytes.size(); ++i) {
      const Engine_Node &element = engine.children[i];
      auto code = element.tag == 3 ? integer(element.text) : std::nullopt;
      if (!code || truncated(code->value, 1) != static_cast<unsigned char>(bytes[i]))
        out.push_back(path + "[" + std::to_string(i) + "]: another character");
    }
    return;
  }
  if (gdb.has("arr")) {
    if (engine.tag != 5) {
      out.push_back(at + "not an array");
      return;
    }
    const int64_t count = gdb["n"].number;
    if (int64_t(engine.count) != count)
      out.push_back(at + std::to_string(engine.count) + " elements where gdb gives " +
                    std::to_string(count));
    const std::vector<Json> &items = gdb["arr"].items;
    if (engine.children.size() < items.size())
      out.push_back(at + "the engine gives " + std::to_string(engine.children.size()) + " of " +
                    std::to_string(items.size()) + " elements");
    for (size_t i = 0; i < items.size() && i < engine.children.size(); ++i)
      differences(items[i], engine.children[i], path + "[" + std::to_string(i) + "]", unwritten,
                  out);
    return;
  }
  if (gdb.has("m")) {
    if (engine.tag != 4 && engine.tag != 11) {
      out.push_back(at + "not a structure");
      return;
    }
    std::vector<Json> members;
    flatten_unnamed(gdb["m"].items, members);
    // A class node lists its members, then its base classes.
    auto is_base = [](const Json &member) {
      return member.items.size() > 2 && member.items[2].kind == Json::Kind::boolean;
    };
    if (engine.tag == 11)
      std::stable_partition(members.begin(), members.end(),
                            [&](const Json &member) { return !is_base(member); });
    if (engine.count != members.size())
      out.push_back(at + std::to_string(engine.count) + " members where gdb gives " +
                    std::to_string(members.size()));
    if (engine.children.size() < engine.count)
      out.push_back(at + "the engine gives " + std::to_string(engine.children.size()) + " of " +
                    std::to_string(engine.count) + " members");
    // Each of gdb's members against the engine's of its name (gdb's unnamed ones by place),
    // the engine's next in order first.
    std::vector<bool> used(engine.children.size(), false);
    size_t next = 0;
    for (const Json &entry : members) {
      const std::string &name = entry.items[0].text;
      const bool is_static = entry.items.size() > 2 && entry.items[2].text == "static";
      const std::string engine_name = is_static ? "static " + name : name;
      const std::string member = path + "." + (name.empty() ? "<unnamed>" : name);
      size_t found = engine.children.size();
      if (next < engine.children.size() && !used[next] &&
          (name.empty() || engine.children[next].name == engine_name))
        found = next;
      for (size_t k = 0; k < engine.children.size() && found == engine.children.size(); ++k)
        if (!used[k] && !name.empty() && engine.children[k].name == engine_name)
          found = k;
      if (found == engine.children.size()) {
        out.push_back(member + ": " +
                      (is_static ? "no static member of this name" : "no member of this name"));
        continue;
      }
      if (found != next)
        out.push_back(member + ": in another place");
      used[found] = true;
      next = found + 1;
      differences(entry.items[1], engine.children[found], member, unwritten, out);
    }
    for (size_t k = 0; k < engine.children.size(); ++k)
      if (!used[k])
        out.push_back(path + "." + engine.children[k].name + ": a member gdb does not show");
    return;
  }
  out.push_back(at + "gdb's value has no kind");
}

} // namespace

std::string compare_value(const Json &gdb, const Engine_Node &engine, const std::string &path,
                          Unwritten *unwritten) {
  std::vector<std::string> found;
  differences(gdb, engine, path, unwritten, found);
  std::string out;
  for (const std::string &difference : found)
    out += (out.empty() ? "" : "; ") + difference;
  return out;
}

std::vector<Difference> compare_sessions(const Stop_Script &script,
                                         const Session_Result<Engine_Stop> &engine,
                                         const Session_Result<Gdb_Stop> &gdb,
                                         Unwritten *unwritten) {
  std::vector<Difference> out;
  for (const std::string &failure : engine.failures) {
    const size_t colon = failure.find(": ", 8);
    out.push_back({"(session)", failure.substr(8, colon - 8), failure, "", ""});
  }
  for (const Action &action : script.actions) {
    if (action.kind != Action::Kind::stop)
      continue;
    const std::string &label = action.text;
    auto theirs = gdb.stops.find(label);
    if (theirs == gdb.stops.end())
      continue; // the gdb side's failures say why
    const Gdb_Stop &g = theirs->second;
    auto ours = engine.stops.find(label);
    if (ours == engine.stops.end()) {
      out.push_back(
          {label, "(where)", "(no stop)", where_text(g.place), "the engine's session ended"});
      continue;
    }
    const Engine_Stop &e = ours->second;
    if (!same_place(e.place, g.place))
      out.push_back({label, "(where)", where_text(e.place), where_text(g.place), ""});
    if (const std::string more = past_walk(e, g); !more.empty())
      out.push_back({label, "(past the walk)",
                     "the stack's last row, after frame " + std::to_string(e.place.depth - 1) +
                         ": " + e.place.cut,
                     more, ""});
    if (e.place.left_at != g.place.left_at)
      out.push_back({label, "(left the lines)", left_text(e.place), left_text(g.place), ""});
    for (size_t i = 0; i < g.prints.size(); ++i) {
      const auto &[expression, value] = g.prints[i];
      if (i >= e.prints.size()) {
        out.push_back({label, expression, "(not asked)", value.text, ""});
        continue;
      }
      const Engine_Value &shown = e.prints[i].second;
      if (both_refuse(value.value, shown))
        continue;
      if (shown.refused) {
        out.push_back({label, expression, "refused: " + shown.message, value.text, ""});
        continue;
      }
      std::string d = compare_value(value.value, shown.node, "", unwritten);
      if (!d.empty())
        out.push_back({label, expression, engine_text(shown.node), value.text, d});
    }
    for (size_t i = 0; i < g.hits.size(); ++i) {
      const auto &[where, count] = g.hits[i];
      const uint32_t ours = i < e.hits.size() ? e.hits[i].second : 0;
      if (ours != count)
        out.push_back({label, "hits " + where, std::to_string(ours), std::to_string(count), ""});
    }
    if (g.frames_asked) {
      const std::string d = frames_difference(e.frames, g.frames, e.frames_cut);
      if (!d.empty())
        out.push_back({label, "(frames)", engine_frames_text(e), frames_text(g.frames), d});
    }
    if (!g.locals_asked)
      continue;
    if (!e.locals_error.empty()) {
      out.push_back({label, "locals", "refused: " + e.locals_error, "", ""});
      continue;
    }
    std::vector<bool> used(e.locals.size(), false);
    for (const auto &[name, value] : g.locals) {
      size_t found = e.locals.size();
      for (size_t k = 0; k < e.locals.size() && found == e.locals.size(); ++k)
        if (!used[k] && e.locals[k].first == name)
          found = k;
      if (found == e.locals.size()) {
        out.push_back({label, "local " + name, "(not listed)", value.text, ""});
        continue;
      }
      used[found] = true;
      if (both_refuse(value.value, e.locals[found].second))
        continue;
      std::string d = compare_value(value.value, e.locals[found].second.node, "", unwritten);
      if (!d.empty())
        out.push_back(
            {label, "local " + name, engine_text(e.locals[found].second.node), value.text, d});
    }
    for (size_t k = 0; k < e.locals.size(); ++k)
      if (!used[k])
        out.push_back({label, "local " + e.locals[k].first, engine_text(e.locals[k].second.node),
                       "(not listed)", ""});
    // Those both list, in the same order: the innermost block's first, each block's as they
    // are declared.
    auto order = [](const auto &listed, const auto &other) {
      std::string names;
      for (const auto &[name, value] : listed)
        for (const auto &[also, value2] : other)
          if (also == name) {
            names += (names.empty() ? "" : " ") + name;
            break;
          }
      return names;
    };
    const std::string engine_order = order(e.locals, g.locals);
    const std::string gdb_order = order(g.locals, e.locals);
    if (engine_order != gdb_order)
      out.push_back({label, "locals order", engine_order, gdb_order, ""});
  }
  return out;
}

Figures count_figures(const Stop_Script &script, const Session_Result<Engine_Stop> &engine,
                      const Session_Result<Gdb_Stop> &gdb) {
  Figures figures;
  auto judge = [&](const Gdb_Value &theirs, const Engine_Value *ours) {
    if (ours != nullptr && both_refuse(theirs.value, *ours)) {
      ++figures.both_refused;
      return;
    }
    if (ours == nullptr || ours->refused) {
      ++(ours != nullptr && theirs.value.has("gone") ? figures.both_none : figures.refused);
      return;
    }
    if (!compare_value(theirs.value, ours->node).empty())
      ++figures.different;
    else if (theirs.value.has("gone"))
      ++figures.both_none;
    else
      ++figures.equal;
  };
  for (const Action &action : script.actions) {
    if (action.kind != Action::Kind::stop)
      continue;
    auto theirs = gdb.stops.find(action.text);
    if (theirs == gdb.stops.end())
      continue;
    const Gdb_Stop &g = theirs->second;
    auto ours = engine.stops.find(action.text);
    const Engine_Stop *e = ours == engine.stops.end() ? nullptr : &ours->second;
    ++figures.places;
    if (e != nullptr && same_place(e->place, g.place))
      ++figures.places_equal;
    for (size_t i = 0; i < g.hits.size(); ++i) {
      ++figures.hits;
      if (e != nullptr && i < e->hits.size() && e->hits[i].second == g.hits[i].second)
        ++figures.hits_equal;
    }
    if (g.frames_asked) {
      ++figures.frames;
      if (e != nullptr && frames_difference(e->frames, g.frames, e->frames_cut).empty())
        ++figures.frames_equal;
    }
    for (size_t i = 0; i < g.prints.size(); ++i)
      judge(g.prints[i].second,
            e != nullptr && i < e->prints.size() ? &e->prints[i].second : nullptr);
    // The n-th local of a name (an inlined function's are listed twice) against the engine's
    // n-th of that name.
    std::map<std::string, size_t> seen;
    for (const auto &[name, value] : g.locals) {
      const Engine_Value *found = nullptr;
      size_t skip = seen[name]++;
      for (size_t k = 0; e != nullptr && k < e->locals.size() && found == nullptr; ++k)
        if (e->locals[k].first == name && skip-- == 0)
          found = &e->locals[k].second;
      judge(value, found);
    }
  }
  return figures;
}

} // namespace dbgdiff
