#include "locale_keys.h"

#include "engine.h"

#include <algorithm>
#include <cstring>
#include <langinfo.h>
#include <map>
#include <mutex>
#include <random>
#include <string_view>

namespace vlqn {
namespace {

// Key bytes of the re-encoded transform.
constexpr char kEnd = 0x00;      // the end of a key (and of a level that ends the transform)
constexpr char kLevelEnd = 0x01; // the end of the first level; a bare separator of the last
constexpr char kBelow = 0x01;    // a middle-level place below the common weight (and its end)
constexpr char kAbove = 0x02;    // a middle-level place above the common weight
constexpr char kBareWeight = static_cast<char>(0xFF); // a last-level weight with no separator
constexpr size_t kMaxCodes = 126; // weights with a code byte of their own, per level

// The transform's weights are UTF-8 sequences of their order numbers; its level separator
// is 1. A weight runs as far as its first byte says, but never over a separator.
size_t weightLength(std::string_view t, size_t at) {
  auto lead = static_cast<unsigned char>(t[at]);
  size_t length = lead < 0xC0   ? 1
                  : lead < 0xE0 ? 2
                  : lead < 0xF0 ? 3
                  : lead < 0xF8 ? 4
                  : lead < 0xFC ? 5
                                : 6;
  size_t n = 1;
  while (n < length && at + n < t.size() && t[at + n] != kLevelEnd)
    ++n;
  return n;
}

// The bytes of the first-level code at KEY: a weight with a code byte of its own (odd) is
// one byte, another is its gap's byte and the weight's bytes.
size_t codeLength(std::string_view key, size_t at) {
  if ((static_cast<unsigned char>(key[at]) & 1) != 0 || at + 1 >= key.size())
    return 1;
  return 1 + weightLength(key, at + 1);
}

// Cuts the first-level codes of KEY from FROM to its end after MOST of them.
void cutCodes(std::string &key, size_t from, size_t most) {
  size_t at = from;
  for (size_t count = 0; at < key.size() && count < most; ++count)
    at += codeLength(key, at);
  if (at < key.size())
    key.resize(at);
}

int compareBytes(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0)
    return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// A weight's bytes (six at most: weightLength) as a number that orders as they do: the first
// byte the highest, zeros after the last (a transform holds none).
uint64_t packWeight(std::string_view weight) {
  uint64_t packed = 0;
  for (size_t k = 0; k < 8; ++k)
    packed = (packed << 8) | (k < weight.size() ? static_cast<unsigned char>(weight[k]) : 0u);
  return packed;
}

void appendPlace(std::string &out, char kind, uint32_t place) {
  out += kind;
  for (int shift = 24; shift >= 0; shift -= 8)
    out += static_cast<char>(place >> shift);
}

// Middle levels: each weight that differs from the level's common weight is written with
// its place, those above it with the places counted down, so that an earlier difference
// decides first; the level ends with its count of weights.
void appendMiddleWeight(std::string &out, int order, uint32_t place) {
  if (order < 0)
    appendPlace(out, kBelow, place);
  else
    appendPlace(out, kAbove, ~place);
}

void appendMiddleEnd(std::string &out, uint32_t count, bool more) {
  appendPlace(out, kBelow, count);
  out += more ? kLevelEnd : kEnd;
}

// The levels of LOCALE's collation. The count is a 32-bit word in the answer's place: the
// pointer's other bits are not set.
int32_t collationRules(locale_t locale) {
  return static_cast<int32_t>(static_cast<uint32_t>(
      reinterpret_cast<uintptr_t>(nl_langinfo_l(_NL_COLLATE_NRULES, locale))));
}

std::mutex cache_lock;
std::map<std::string, std::shared_ptr<const LocaleCollation>> cache;

// The characters tried for table keys, most used first: a level has room for kMaxCodes.
std::vector<int> tableCandidates() {
  std::vector<int> order;
  for (int c = 0x20; c < 0x7F; ++c)
    order.push_back(c);
  order.push_back('\t');
  for (int c = 1; c < 0x20; ++c)
    if (c != '\t')
      order.push_back(c);
  order.push_back(0x7F);
  return order;
}

} // namespace

std::shared_ptr<const LocaleCollation> LocaleCollation::forLocale(const std::string &name) {
  std::lock_guard<std::mutex> hold(cache_lock);
  auto found = cache.find(name);
  if (found != cache.end())
    return found->second;
  // The transform and the comparison read the collation and the characters alone.
  locale_t locale = newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, name.c_str(), nullptr);
  if (locale == nullptr)
    return nullptr;
  std::shared_ptr<LocaleCollation> made(new LocaleCollation(locale));
  made->setUp();
  cache[name] = made;
  return made;
}

LocaleCollation::~LocaleCollation() { freelocale(locale_); }

std::string LocaleCollation::transform(const std::string &text) const {
  thread_local std::vector<char> buffer(256);
  for (;;) {
    size_t n = strxfrm_l(buffer.data(), text.c_str(), buffer.size(), locale_);
    if (n < buffer.size())
      return std::string(buffer.data(), n);
    buffer.resize(n + 1);
  }
}

// The transform that the table would give TEXT: each level the sum of the characters' parts.
std::string LocaleCollation::modelTransform(const std::string &text) const {
  std::string t;
  if (text.empty())
    return t;
  for (int level = 0; level < levels_; ++level) {
    for (unsigned char c : text)
      t += parts_[c][static_cast<size_t>(level)];
    if (level + 1 < levels_)
      t += kLevelEnd;
  }
  return t;
}

bool LocaleCollation::setUp() {
  const int32_t rules = collationRules(locale_);
  if (rules < 2 || rules > kMaxLevels)
    return false; // the transform is kept as it is
  levels_ = static_cast<int>(rules);
  level_.assign(static_cast<size_t>(levels_), Level());
  return true;
}

void LocaleCollation::ensureCodes() const {
  std::call_once(codes_once_, [this] {
    if (levels_ > 0)
      const_cast<LocaleCollation *>(this)->setUpCodes();
  });
}

bool LocaleCollation::useTables() const {
  if (fast_.load(std::memory_order_acquire))
    return true;
  if (levels_ == 0 || table_chars_.empty() || tables_tried_.load(std::memory_order_relaxed))
    return false;
  // The thread whose key is the last of them makes the tables; the others key on through the
  // transform meanwhile.
  if (transform_keys_.fetch_add(1, std::memory_order_relaxed) + 1 != kKeysBeforeTables)
    return false;
  makeTables();
  return fast_.load(std::memory_order_acquire);
}

void LocaleCollation::makeTables() const {
  ensureCodes();
  std::call_once(tables_once_, [this] {
    if (levels_ > 0 && !table_chars_.empty()) {
      auto *self = const_cast<LocaleCollation *>(this);
      self->makeCharEntries();
      self->checkTables();
    }
    tables_tried_.store(true, std::memory_order_relaxed);
  });
}

bool LocaleCollation::tableKeys() const {
  makeTables();
  return fast_.load(std::memory_order_acquire);
}

// Cuts the transform of the one character C into its parts: one weight or none on each level
// before the last, and one separator and weight on the last; false for another shape. PACKED:
// each level's weight (packWeight), 0 for none; PARTS, when asked for, their bytes.
bool LocaleCollation::charParts(int c, std::array<uint64_t, kMaxLevels> &packed,
                                std::array<std::string, kMaxLevels> *parts) const {
  const size_t last = static_cast<size_t>(levels_ - 1);
  const std::string t = transform(std::string(1, static_cast<char>(c)));
  const std::string_view view = t;
  std::array<std::string_view, kMaxLevels> cut;
  size_t at = 0;
  for (size_t level = 0; level < last; ++level) {
    size_t stop = view.find(kLevelEnd, at);
    if (stop == std::string_view::npos)
      return false;
    cut[level] = view.substr(at, stop - at);
    if (!cut[level].empty() && weightLength(cut[level], 0) != cut[level].size())
      return false;
    at = stop + 1;
  }
  std::string_view tail = view.substr(at);
  if (tail.size() < 2 || tail[0] != kLevelEnd || weightLength(tail, 1) != tail.size() - 1)
    return false;
  cut[last] = tail;
  packed = {};
  for (size_t level = 0; level <= last; ++level) {
    std::string_view weight = level == last ? tail.substr(1) : cut[level];
    packed[level] = weight.empty() ? 0 : packWeight(weight);
    if (parts != nullptr)
      (*parts)[level] = std::string(cut[level]);
  }
  return true;
}

void LocaleCollation::setUpCodes() {
  // The weights that get code bytes, and which characters key from the tables, from one
  // transform of each ASCII character of which only its levels' weights are kept: the keys of
  // a few lines need no more. The characters' own entries wait for the tables (makeCharEntries).
  const size_t last = static_cast<size_t>(levels_ - 1);
  std::array<std::vector<uint64_t>, kMaxLevels> known; // each level's weights, in order
  std::array<std::vector<uint32_t>, kMaxLevels> uses;  // of each, the table characters with it
  std::array<uint64_t, kMaxLevels> a_weights{};
  bool a_table = false;
  std::vector<int> fast;
  // The characters of that shape with their weights, in the candidates' order.
  int shaped[128];
  std::array<uint64_t, kMaxLevels> weights[128];
  size_t count = 0;
  for (int c : tableCandidates())
    if (count < 128 && charParts(c, weights[count], nullptr))
      shaped[count++] = c;
  // Each level's weights numbered in their order: a packed weight's last two bytes are zero
  // (weightLength), the character's place goes into the last.
  std::array<std::array<uint8_t, 128>, kMaxLevels> number{};
  std::array<std::vector<uint64_t>, kMaxLevels> order;
  std::vector<uint64_t> places;
  for (size_t level = 0; level <= last; ++level) {
    places.clear();
    for (size_t k = 0; k < count; ++k)
      if (weights[k][level] != 0)
        places.push_back(weights[k][level] | k);
    std::sort(places.begin(), places.end());
    for (uint64_t place : places) {
      const uint64_t weight = place & ~uint64_t{0xFF};
      if (order[level].empty() || order[level].back() != weight)
        order[level].push_back(weight);
      number[level][place & 0xFF] = static_cast<uint8_t>(order[level].size() - 1);
    }
  }
  // Every level must keep a code byte for each weight: a character that would bring one more
  // than a level has room for is left to the transform, in the candidates' order.
  std::array<std::array<uint8_t, 128>, kMaxLevels> users{}; // of each weight; 0: not taken
  std::array<size_t, kMaxLevels> taken{};
  for (size_t k = 0; k < count; ++k) {
    bool fits = true;
    for (size_t level = 0; level <= last && fits; ++level)
      fits =
          weights[k][level] == 0 || taken[level] < kMaxCodes || users[level][number[level][k]] != 0;
    if (!fits)
      continue;
    for (size_t level = 0; level <= last; ++level) {
      if (weights[k][level] == 0)
        continue;
      uint8_t &users_of = users[level][number[level][k]];
      taken[level] += users_of == 0 ? 1 : 0;
      ++users_of;
    }
    if (shaped[k] == 'a') {
      a_table = true;
      a_weights = weights[k];
    }
    fast.push_back(shaped[k]);
  }
  for (size_t level = 0; level <= last; ++level)
    for (size_t n = 0; n < order[level].size(); ++n)
      if (users[level][n] != 0) {
        known[level].push_back(order[level][n]);
        uses[level].push_back(users[level][n]);
      }
  // A packed weight's bytes: those before its first zero (a weight holds none).
  auto bytesOf = [](uint64_t packed) {
    std::string weight;
    for (int shift = 56; shift >= 0 && ((packed >> shift) & 0xFF) != 0; shift -= 8)
      weight += static_cast<char>(packed >> shift);
    return weight;
  };
  // The common weight of a middle level: that of 'a' when it has one, else the most used (the
  // least of those).
  for (size_t level = 1; level < last; ++level) {
    std::string common = bytesOf(a_weights[level]);
    if (common.empty() || !a_table) {
      uint32_t best = 0;
      for (size_t k = 0; k < uses[level].size(); ++k)
        if (uses[level][k] > best) {
          best = uses[level][k];
          common = bytesOf(known[level][k]);
        }
    }
    level_[level].common = common;
  }
  for (size_t level = 0; level <= last; ++level)
    level_[level].weights = std::move(known[level]);
  table_chars_ = std::move(fast);
}

void LocaleCollation::makeCharEntries() {
  // Each table character's parts, for the model of the transform the check compares with, and
  // its code bytes for keys made from the tables; the transform's keys take the same from the
  // levels' weights.
  const size_t last = static_cast<size_t>(levels_ - 1);
  parts_.assign(128, {});
  std::array<uint64_t, kMaxLevels> weights{};
  for (int c : table_chars_) {
    auto &parts = parts_[static_cast<size_t>(c)];
    charParts(c, weights, &parts);
    CharEntry &entry = chars_[static_cast<size_t>(c)];
    std::string code;
    if (!parts[0].empty()) {
      appendCode(level_[0], parts[0], code);
      entry.first = static_cast<uint8_t>(code[0]);
    }
    for (size_t level = 1; level < last; ++level) {
      if (parts[level].empty())
        continue;
      int order = compareBytes(parts[level], level_[level].common);
      entry.middle[level] = order == 0 ? 1 : order < 0 ? 2 : 3;
      code.clear();
      appendCode(level_[level], parts[level], code);
      entry.middle_code[level] = static_cast<uint8_t>(code[0]);
    }
    code.clear();
    appendCode(level_[last], std::string_view(parts[last]).substr(1), code);
    entry.last = static_cast<uint8_t>(code[0]);
    entry.fast = true;
  }
}

void LocaleCollation::checkTables() {
  const std::vector<int> &fast = table_chars_;
  // The table holds only where the transform is the sum of the parts: no character pairs
  // that collate as one, no weights that depend on their neighbours.
  auto agrees = [&](const std::string &text) { return transform(text) == modelTransform(text); };
  for (int a : fast)
    for (int b : fast) {
      char pair[2] = {static_cast<char>(a), static_cast<char>(b)};
      if (!agrees(std::string(pair, 2)))
        return;
    }
  std::minstd_rand random(7);
  for (int k = 0; k < 400; ++k) {
    std::string text(3 + random() % 14, ' ');
    for (char &c : text)
      c = static_cast<char>(fast[random() % fast.size()]);
    if (!agrees(text))
      return;
  }
  setUpWideFirstLevel();
  fast_.store(true, std::memory_order_release);
}

namespace {

std::string utf8Of(uint32_t c) {
  std::string s;
  s += static_cast<char>(0xC0 | (c >> 6));
  s += static_cast<char>(0x80 | (c & 0x3F));
  return s;
}

} // namespace

void LocaleCollation::setUpWideFirstLevel() {
  constexpr uint32_t kFirst = 0x80, kEndCode = 0x800;
  // The first level of a transform as key codes.
  auto firstLevel = [&](const std::string &text) {
    std::string t = transform(text), codes;
    size_t at = 0;
    while (at < t.size() && t[at] != kLevelEnd) {
      size_t length = weightLength(t, at);
      appendCode(level_[0], t.substr(at, length), codes);
      at += length;
    }
    return codes;
  };
  std::vector<std::string> first(kEndCode - kFirst);
  std::vector<uint8_t> known(kEndCode - kFirst, 0);
  const char neighbours[] = {'a', 'Z', '0', ' ', '-', 'o'};
  std::vector<uint32_t> taken;
  for (uint32_t c = 0xA0; c < kEndCode; ++c) {
    // Combining marks join the character before them.
    if (c >= 0x300 && c < 0x370)
      continue;
    std::string text = utf8Of(c);
    std::string codes = firstLevel(text);
    // Each neighbour once before it and once after it, both sides in one transform.
    auto codeOf = [&](char n) {
      std::string code(1, static_cast<char>(chars_[static_cast<unsigned char>(n)].first));
      if (code[0] == 0)
        code.clear();
      return code;
    };
    bool alone = true;
    for (size_t k = 0; k < std::size(neighbours) && alone; ++k) {
      char before = neighbours[k], after = neighbours[(k + 1) % std::size(neighbours)];
      alone = firstLevel(before + text + after) == codeOf(before) + codes + codeOf(after);
    }
    if (!alone)
      continue;
    first[c - kFirst] = codes;
    known[c - kFirst] = 1;
    taken.push_back(c);
  }
  if (taken.empty())
    return;
  wide_first_ = std::move(first);
  wide_known_ = std::move(known);
  wide_codes_.assign(wide_first_.size(), 0);
  wide_most_ = 0;
  for (size_t c = 0; c < wide_first_.size(); ++c) {
    const std::string &codes = wide_first_[c];
    for (size_t j = 0; j < codes.size(); j += codeLength(codes, j))
      ++wide_codes_[c];
    wide_most_ = std::max(wide_most_, codes.size());
  }
  // Texts of these characters and the table's ASCII ones must key as their transform does;
  // one that does not leaves every wide character to the transform.
  std::vector<int> ascii;
  for (int c = 0; c < 128; ++c)
    if (chars_[static_cast<size_t>(c)].fast)
      ascii.push_back(c);
  std::minstd_rand random(11);
  for (int k = 0; k < 2000; ++k) {
    std::string text;
    size_t length = 2 + random() % 12;
    for (size_t i = 0; i < length; ++i) {
      if (random() % 3 == 0)
        text += utf8Of(taken[random() % taken.size()]);
      else
        text += static_cast<char>(ascii[random() % ascii.size()]);
    }
    std::string from_tables;
    auto p = reinterpret_cast<const unsigned char *>(text.data());
    if (!appendFirstLevelFromTables(p, text.size(), from_tables) ||
        from_tables != firstLevel(text) + kLevelEnd + kEnd) {
      wide_first_.clear();
      wide_known_.clear();
      wide_codes_.clear();
      wide_most_ = 0;
      return;
    }
  }
}

// Whether the character at P[AT] (of N) keys from the tables wherever it stands.
bool LocaleCollation::tableCharAt(const unsigned char *p, size_t n, size_t at) const {
  unsigned char c = p[at];
  if (c < 0x80)
    return chars_[c].fast;
  bool two_bytes = c >= 0xC2 && c < 0xE0 && at + 1 < n && (p[at + 1] & 0xC0) == 0x80;
  if (!two_bytes || wide_known_.empty())
    return false;
  uint32_t code = (static_cast<uint32_t>(c & 0x1F) << 6) | (p[at + 1] & 0x3F);
  bool mark_follows = at + 3 < n && (p[at + 2] == 0xCC || (p[at + 2] == 0xCD && p[at + 3] < 0xB0));
  return wide_known_[code - 0x80] != 0 && !mark_follows;
}

// The first-level key of P[0, N) from the tables, of its first MOST codes; false (OUT as it
// was) when a character has no entry, or the one after the last taken may join it.
bool LocaleCollation::appendFirstLevelFromTables(const unsigned char *p, size_t n, std::string &out,
                                                 size_t most) const {
  size_t at = out.size();
  // Room for the codes: an ASCII character has one at most, a wide character its own.
  size_t per = std::max<size_t>(1, (wide_most_ + 1) / 2);
  out.resize(at + n * per + 2);
  char *base = out.data();
  char *q = base + at;
  size_t codes = 0;
  for (size_t k = 0; k < n; ++k) {
    if (codes >= most) {
      if (!tableCharAt(p, n, k)) {
        out.resize(at);
        return false;
      }
      break;
    }
    unsigned char c = p[k];
    if (c < 0x80) {
      const CharEntry &entry = chars_[c];
      if (!entry.fast) {
        out.resize(at);
        return false;
      }
      *q = static_cast<char>(entry.first);
      size_t has = entry.first != 0 ? 1 : 0;
      q += has;
      codes += has;
      continue;
    }
    bool two_bytes = c >= 0xC2 && c < 0xE0 && k + 1 < n && (p[k + 1] & 0xC0) == 0x80;
    uint32_t code = two_bytes ? (static_cast<uint32_t>(c & 0x1F) << 6) | (p[k + 1] & 0x3F) : 0;
    // A combining mark (U+0300 to U+036F) after it would join it.
    bool mark_follows = k + 3 < n && (p[k + 2] == 0xCC || (p[k + 2] == 0xCD && p[k + 3] < 0xB0));
    if (!two_bytes || wide_known_.empty() || !wide_known_[code - 0x80] || mark_follows) {
      out.resize(at);
      return false;
    }
    const std::string &first = wide_first_[code - 0x80];
    std::memcpy(q, first.data(), first.size());
    q += first.size();
    codes += wide_codes_[code - 0x80];
    ++k;
  }
  out.resize(static_cast<size_t>(q - base));
  if (codes > most)
    cutCodes(out, at, most);
  out += kLevelEnd;
  out += kEnd;
  return true;
}

// A weight with a code byte of its own gets it (3, 5, 7, ...); any other weight the byte
// of the gap it falls into (2, 4, 6, ...) followed by its own bytes.
void LocaleCollation::appendCode(const Level &level, std::string_view weight,
                                 std::string &out) const {
  const uint64_t packed = packWeight(weight);
  auto at = std::lower_bound(level.weights.begin(), level.weights.end(), packed);
  auto index = static_cast<size_t>(at - level.weights.begin());
  if (at != level.weights.end() && *at == packed) {
    out += static_cast<char>(3 + 2 * index);
    return;
  }
  out += static_cast<char>(2 + 2 * index);
  out += weight;
}

void LocaleCollation::appendTransformKey(const std::string &text, bool all_levels,
                                         std::string &out) const {
  std::string_view t = text;
  if (levels_ == 0) {
    out += t; // the transform holds no zero byte
    out += kEnd;
    return;
  }
  size_t n = t.size(), at = 0;
  while (at < n && t[at] != kLevelEnd) {
    size_t length = weightLength(t, at);
    appendCode(level_[0], t.substr(at, length), out);
    at += length;
  }
  if (!all_levels) {
    out += kLevelEnd; // as the table's keys have it
    out += kEnd;
    return;
  }
  if (at == n) {
    out += kEnd;
    return;
  }
  out += kLevelEnd;
  ++at;
  size_t last = static_cast<size_t>(levels_ - 1);
  for (size_t level = 1; level < last; ++level) {
    uint32_t count = 0;
    while (at < n && t[at] != kLevelEnd) {
      size_t length = weightLength(t, at);
      std::string_view weight = t.substr(at, length);
      int order = compareBytes(weight, level_[level].common);
      if (order != 0) {
        appendMiddleWeight(out, order, count);
        appendCode(level_[level], weight, out);
      }
      ++count;
      at += length;
    }
    appendMiddleEnd(out, count, at < n);
    if (at == n)
      return;
    ++at;
  }
  // The last level: a separator and a weight are one code; what else comes is kept apart.
  while (at < n) {
    if (t[at] == kLevelEnd) {
      if (at + 1 < n && t[at + 1] != kLevelEnd) {
        size_t length = weightLength(t, at + 1);
        appendCode(level_[last], t.substr(at + 1, length), out);
        at += 1 + length;
      } else {
        out += kLevelEnd;
        ++at;
      }
      continue;
    }
    size_t length = weightLength(t, at);
    out += kBareWeight;
    out += t.substr(at, length);
    at += length;
  }
  out += kEnd;
}

void LocaleCollation::appendTableKey(const unsigned char *p, size_t n, bool all_levels,
                                     std::string &out) const {
  // One pass writes the first level and the last level's codes and counts the middle
  // levels; a middle level is walked again only when a weight on it is not the common one.
  size_t last = static_cast<size_t>(levels_ - 1);
  thread_local std::string codes;
  if (codes.size() < n)
    codes.resize(2 * n);
  char *tail = codes.data();
  size_t at = out.size();
  out.resize(at + n + 1);
  char *q = out.data() + at;
  uint32_t counts[kMaxLevels] = {};
  uint8_t uncommon = 0;
  for (size_t k = 0; k < n; ++k) {
    const CharEntry &entry = chars_[p[k]];
    *q = static_cast<char>(entry.first);
    q += entry.first != 0;
    tail[k] = static_cast<char>(entry.last);
    for (size_t level = 1; level < last; ++level) {
      counts[level] += entry.middle[level] != 0;
      uncommon |= static_cast<uint8_t>(entry.middle[level] > 1);
    }
  }
  *q++ = kLevelEnd;
  out.resize(static_cast<size_t>(q - out.data()));
  if (!all_levels) {
    out += kEnd;
    return;
  }
  for (size_t level = 1; level < last; ++level) {
    if (uncommon) {
      uint32_t count = 0;
      for (size_t k = 0; k < n; ++k) {
        uint8_t kind = chars_[p[k]].middle[level];
        if (kind == 0)
          continue;
        if (kind != 1) {
          appendMiddleWeight(out, kind == 2 ? -1 : 1, count);
          out += static_cast<char>(chars_[p[k]].middle_code[level]);
        }
        ++count;
      }
    }
    appendMiddleEnd(out, counts[level], true);
  }
  out.append(codes.data(), n);
  out += kEnd;
}

void LocaleCollation::appendPieceKey(const char *start, const char *end, bool all_levels,
                                     bool tables, std::string &out) const {
  auto p = reinterpret_cast<const unsigned char *>(start);
  size_t n = static_cast<size_t>(end - start);
  if (n == 0) {
    out += kEnd;
    return;
  }
  if (!all_levels && tables && appendFirstLevelFromTables(p, n, out))
    return;
  bool table = tables;
  for (size_t k = 0; k < n && table; ++k)
    table = p[k] < 0x80 && chars_[p[k]].fast;
  if (table)
    appendTableKey(p, n, all_levels, out);
  else
    appendTransformKey(transform(std::string(start, n)), all_levels, out);
}

// A field with zero bytes compares piece by piece between them; fewer pieces sort first.
bool LocaleCollation::encode(const char *start, const char *end, bool reverse, KeyWriter &out,
                             size_t *needed) const {
  ensureCodes();
  const bool tables = useTables();
  thread_local std::string key;
  key.clear();
  const char *piece = start;
  for (;;) {
    const char *zero =
        static_cast<const char *>(std::memchr(piece, 0, static_cast<size_t>(end - piece)));
    appendPieceKey(piece, zero != nullptr ? zero : end, true, tables, key);
    if (zero == nullptr)
      break;
    key += kLevelEnd;
    piece = zero + 1;
  }
  key += kEnd;
  return put(key, reverse, out, needed);
}

// The first-level codes of a long text from the transform of its beginning only. The
// weights near the cut may depend on the characters after it (a contraction): the
// beginning must give a margin of codes more than the key keeps.
bool LocaleCollation::appendFirstLevelOfBeginning(const char *start, size_t n,
                                                  std::string &out) const {
  constexpr size_t kMargin = 16, kBytes = 4 * (kFirstLevelCodes + kMargin);
  if (n <= kBytes)
    return false;
  size_t cut = kBytes;
  while (cut < n && (static_cast<unsigned char>(start[cut]) & 0xC0) == 0x80)
    ++cut;
  size_t at = out.size();
  appendTransformKey(transform(std::string(start, cut)), false, out);
  size_t codes = 0, end = out.size() - 2;
  for (size_t k = at; k < end && codes < kFirstLevelCodes + kMargin; k += codeLength(out, k))
    ++codes;
  if (codes < kFirstLevelCodes + kMargin) {
    out.resize(at);
    return false;
  }
  return true;
}

bool LocaleCollation::encodeFirstLevel(const char *start, const char *end, bool reverse,
                                       KeyWriter &out, size_t *needed) const {
  ensureCodes();
  const bool tables = useTables();
  thread_local std::string key;
  key.clear();
  const char *zero =
      static_cast<const char *>(std::memchr(start, 0, static_cast<size_t>(end - start)));
  const char *piece_end = zero != nullptr ? zero : end;
  auto p = reinterpret_cast<const unsigned char *>(start);
  size_t n = static_cast<size_t>(piece_end - start);
  // Every key is cut after the same count of codes: a cut key is never a part of another,
  // and keys equal that far are put in order by the comparison of the whole texts.
  if (levels_ == 0 || !tables || !appendFirstLevelFromTables(p, n, key, kFirstLevelCodes)) {
    if (levels_ == 0 || !appendFirstLevelOfBeginning(start, n, key))
      appendPieceKey(start, piece_end, false, tables, key);
    if (levels_ > 0 && key.size() > kFirstLevelCodes + 2) {
      key.resize(key.size() - 2);
      cutCodes(key, 0, kFirstLevelCodes);
      key += kLevelEnd;
      key += kEnd;
    }
  }
  // The text up to its first zero byte is empty or has no first-level weight: it is put
  // below, with or above the empty text, so that the empty text's key is its equals' alone.
  bool near_empty = key.size() == 1 || (key.size() == 2 && key[0] == kLevelEnd);
  if (levels_ > 0 && near_empty) {
    int c = compare("", 0, start, static_cast<size_t>(end - start));
    key.assign(c > 0 ? "\x01" : c == 0 ? "\x01\x01" : "\x01\x01\x01");
    key += kEnd;
  }
  return put(key, reverse, out, needed);
}

std::string LocaleCollation::firstLevelOfWhole(const char *start, const char *end) const {
  ensureCodes();
  const bool tables = useTables();
  const char *zero =
      static_cast<const char *>(std::memchr(start, 0, static_cast<size_t>(end - start)));
  std::string key;
  if (levels_ > 0)
    appendPieceKey(start, zero != nullptr ? zero : end, false, tables, key);
  return key;
}

int LocaleCollation::compare(const char *a, size_t a_length, const char *b, size_t b_length) const {
  // Texts of the same bytes compare equal: they need not go through the comparison.
  if (a_length == b_length && std::memcmp(a, b, a_length) == 0)
    return 0;
  thread_local std::string left, right;
  left.assign(a, a_length);
  right.assign(b, b_length);
  // The strings hold their own terminator: each piece is compared up to its zero byte.
  size_t at_a = 0, at_b = 0;
  for (;;) {
    int c = strcoll_l(left.c_str() + at_a, right.c_str() + at_b, locale_);
    if (c != 0)
      return c;
    at_a += std::strlen(left.c_str() + at_a) + 1;
    at_b += std::strlen(right.c_str() + at_b) + 1;
    bool a_more = at_a <= a_length, b_more = at_b <= b_length;
    if (!a_more || !b_more)
      return a_more ? 1 : b_more ? -1 : 0;
  }
}

bool LocaleCollation::put(const std::string &key, bool reverse, KeyWriter &out,
                          size_t *needed) const {
  if (out.pos + key.size() > out.limit) {
    *needed = out.pos + key.size();
    return false;
  }
  uint8_t mask = reverse ? 0xFF : 0x00;
  auto bytes = reinterpret_cast<const uint8_t *>(key.data());
  size_t n = key.size(), k = 0;
  for (; k < n && (out.pos & 3) != 0; ++k)
    out.put(bytes[k] ^ mask);
  uint32_t word_mask = reverse ? 0xFFFFFFFFu : 0;
  for (; k + 4 <= n; k += 4) {
    uint32_t word;
    std::memcpy(&word, bytes + k, 4);
    word = __builtin_bswap32(word) ^ word_mask;
    std::memcpy(out.base + out.pos, &word, 4);
    out.pos += 4;
  }
  for (; k < n; ++k)
    out.put(bytes[k] ^ mask);
  return true;
}

std::string LocaleCollation::keyOfTransform(const std::string &transformed) const {
  ensureCodes();
  std::string key;
  appendTransformKey(transformed, true, key);
  return key;
}

std::string LocaleCollation::keyOfText(const std::string &text) const {
  const bool tables = tableKeys();
  std::string key;
  appendPieceKey(text.data(), text.data() + text.size(), true, tables, key);
  return key;
}

bool byteOrderCollation(locale_t locale) {
  // A collation without rules compares the bytes (the C library's code-point collation):
  // its tables need not be read to tell.
  if (collationRules(locale) == 0)
    return true;
  static const char *const samples[] = {
      "a", "Z", "a b", "\xc3\xa9", "z\xe2\x82\xac", "\xf0\x9f\x98\x80"};
  char buffer[64];
  for (const char *sample : samples) {
    size_t n = strxfrm_l(buffer, sample, sizeof buffer, locale);
    if (n >= sizeof buffer || std::strcmp(buffer, sample) != 0)
      return false;
  }
  return true;
}

} // namespace vlqn
