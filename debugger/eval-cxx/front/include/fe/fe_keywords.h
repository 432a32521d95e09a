// Keyword sets that follow the language settings, and pragma value stacks.
#pragma once

#include <cstdint>
#include <forward_list>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orx::fe {

// Identifiers that carry a keyword mark, with their token kinds.
class FeKeywordTable {
public:
  void add(std::string_view name, int kind) { kinds_[std::string(name)] = kind; }
  void remove(std::string_view name) { kinds_.erase(std::string(name)); }
  // The keyword kind of NAME, 0 when it is no keyword.
  int kindOf(std::string_view name) const;

private:
  std::unordered_map<std::string, int> kinds_;
};

enum FeLanguageLevel : int { kFeLevelAnsi = 0, kFeLevelCompat = 1, kFeLevelExtended = 2 };

struct FeKeywordSettings {
  bool cplusplus = true;
  bool overload = false; // set by the language level "compat"
  int languageLevel = kFeLevelExtended;
};

// Keeps a keyword table in line with the settings.
class FeKeywordSet {
public:
  explicit FeKeywordSet(FeKeywordTable &table) : table_(table) {}
  void sync(const FeKeywordSettings &settings);
  void enableAsmKeywords();
  void disableAsmKeywords();

private:
  FeKeywordTable &table_;
  bool firstSync_ = true;
  bool cppWordsOn_ = false;
  bool overloadOn_ = false;
  bool extendedWordsOn_ = false;
};

// The four TOV switches mirrored from pragma value stacks.
struct FeTovState {
  uint8_t asDefaultOn = 0;
  uint8_t switches[3] = {0, 0, 0};
  std::string switchIdents[3]; // identifiers of the three further switches
  bool objectModelActive = false;
  // Switches the object model on (argument: from a pragma).
  std::function<void(bool)> enableObjectModel;
};

// Per-identifier stacks of one-byte values, newest identifier first.
class FePragmaStacks {
public:
  // Message 3534 (inserts: the identifier, message text 3152) for a pop that
  // finds nothing.
  using Report = std::function<void(int message, const std::string &ident)>;

  explicit FePragmaStacks(FeTovState &tov, Report report = {})
      : tov_(tov), report_(std::move(report)) {}
  uint8_t top(std::string_view ident) const;
  void push(std::string_view ident, uint8_t value, bool fromPragma);
  // False (and 3534 reported) when the identifier has no entry or an empty
  // stack.
  bool pop(std::string_view ident);
  void clear() { entries_.clear(); }
  size_t entryCount() const;

private:
  struct Entry {
    std::string ident;
    std::vector<uint8_t> values;
  };
  void recompute(bool fromPragma);
  Entry *find(std::string_view ident);
  const Entry *find(std::string_view ident) const;

  FeTovState &tov_;
  Report report_;
  std::forward_list<Entry> entries_;
};

} // namespace orx::fe
