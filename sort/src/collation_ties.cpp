#include "collation_ties.h"

#include "locale_keys.h"
#include "work_records.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace vlqn {
namespace {

// Where a value goes among COUNT ordered ones, COMPARE(K) comparing it with the K-th: after one
// it equals (and then true), else between the lower and the higher.
template <typename Compare> std::pair<size_t, bool> placeAmong(size_t count, Compare compare) {
  size_t low = 0, high = count;
  while (low < high) {
    const size_t middle = (low + high) / 2;
    const int c = compare(middle);
    if (c == 0)
      return {middle + 1, true};
    if (c < 0)
      high = middle;
    else
      low = middle + 1;
  }
  return {low, false};
}

// The fields of a text line as the input cuts them.
void cutLine(const SortSpecification &spec, const uint8_t *data, size_t length,
             RecordView &record) {
  record.start = reinterpret_cast<const char *>(data);
  record.total = length;
  size_t text = length;
  if (text > 0 && record.start[text - 1] == '\n')
    --text;
  if (text > 0 && record.start[text - 1] == '\r')
    --text;
  record.data_length = text;
  size_t n = static_cast<size_t>(std::max(spec.largest_field, 1));
  record.fields.resize(n + 1);
  const char *p = record.start;
  const char *end = record.start + text;
  record.fields[0] = p;
  for (size_t i = 1; i < n; ++i) {
    if (spec.blank_separated) {
      while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
      while (p < end && *p != ' ' && *p != '\t')
        ++p;
    } else {
      if (i > 1 && p < end)
        ++p;
      while (p < end && *p != spec.separator)
        ++p;
    }
    record.fields[i] = p;
  }
  record.fields[n] = end;
}

// The text a locale text key compares: the field after d, i and f.
std::string keptText(const RecordView &record, const FieldRange &key, SortContext &context) {
  const char *start = nullptr, *end = nullptr;
  rangeExtent(record, key, context.spec, &start, &end);
  if (!key.d && !key.i && !key.f)
    return std::string(start, end);
  const auto &keep = context.work.keep_tables[static_cast<size_t>(&key - &context.spec.keys[0])];
  std::string kept;
  for (const char *p = start; p < end; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (keep[c])
      kept += key.f && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : *p;
  }
  return kept;
}

// One key's bytes as CreateKey writes them, in whole words.
void fieldKey(const RecordView &record, size_t k, SortContext &context, std::vector<uint8_t> &out) {
  size_t room = 64 + 40 * (record.total + 8);
  for (;;) {
    out.assign(room, 0);
    KeyWriter writer{out.data(), 0, room - 8};
    context.work_encoders[k](record, context.spec.keys[k], writer, context);
    if (writer.needed == 0) {
      writer.align(4);
      out.resize(writer.pos);
      return;
    }
    room = std::max(writer.needed + 64, 2 * room);
  }
}

int compareWords(const uint8_t *a, size_t a_size, const uint8_t *b, size_t b_size) {
  size_t n = std::min(a_size, b_size);
  for (size_t k = 0; k < n; k += 4) {
    uint32_t wa, wb;
    std::memcpy(&wa, a + k, 4);
    std::memcpy(&wb, b + k, 4);
    if (wa != wb)
      return wa < wb ? -1 : 1;
  }
  return a_size < b_size ? -1 : a_size > b_size ? 1 : 0;
}

// Texts of more bytes than this may have more first-level codes than a key keeps: their
// values hold all of them, which tell most such texts apart without the locale's comparison.
constexpr size_t kLongText = LocaleCollation::kFirstLevelCodes;

// One key's compared value of RECORD: another key's bytes; a locale text key's kept text,
// behind the length (4 bytes) and bytes of its whole first level, when it is long (else none).
void keyValue(const RecordView &record, size_t k, SortContext &context, std::string &value,
              std::vector<uint8_t> &bytes) {
  if (context.work_encoders[k] == KeyLocaleText) {
    std::string text = keptText(record, context.spec.keys[k], context);
    std::string first;
    if (text.size() > kLongText)
      first = context.collation->firstLevelOfWhole(text.data(), text.data() + text.size());
    auto length = static_cast<uint32_t>(first.size());
    value.assign(reinterpret_cast<const char *>(&length), sizeof length);
    value += first;
    value += text;
    return;
  }
  fieldKey(record, k, context, bytes);
  value.assign(bytes.begin(), bytes.end());
}

// A locale text key's value: its first level (empty when not kept) and its text.
std::pair<std::string_view, std::string_view> splitTextValue(std::string_view value) {
  uint32_t length = 0;
  std::memcpy(&length, value.data(), sizeof length);
  value.remove_prefix(sizeof length);
  return {value.substr(0, length), value.substr(length)};
}

// The order of two values of key K: a locale text key's by the locale's comparison, unless
// their whole first levels differ.
int compareKeyValues(SortContext &context, size_t k, std::string_view a, std::string_view b) {
  if (context.work_encoders[k] != KeyLocaleText)
    return compareWords(reinterpret_cast<const uint8_t *>(a.data()), a.size(),
                        reinterpret_cast<const uint8_t *>(b.data()), b.size());
  auto [first_a, text_a] = splitTextValue(a);
  auto [first_b, text_b] = splitTextValue(b);
  int c = 0;
  if (!first_a.empty() && !first_b.empty())
    c = first_a.compare(first_b);
  if (c == 0)
    c = context.collation->compare(text_a.data(), text_a.size(), text_b.data(), text_b.size());
  else
    c = c < 0 ? -1 : 1;
  return context.spec.keys[k].r ? -c : c;
}

// Distinct values up to this many are put in order by insertion.
constexpr size_t kFewValues = 32;

// A group's pieces are merged this many at most at once.
constexpr size_t kPieceFanIn = 16;

// What a held record takes beside its bytes and values: its offset, its place in the order
// and in the order's buffer, its share of the distinct values' tables, and the ends of its
// values.
size_t perRecord(size_t keys) { return 4 * sizeof(size_t) + keys * sizeof(size_t); }

// The values of one record: value K of them ends at ENDS[K] in DATA, the first starts at BASE.
struct Values {
  const char *data;
  const size_t *ends;
  size_t base;
  std::string_view operator[](size_t k) const {
    size_t from = k == 0 ? base : ends[k - 1];
    return {data + from, ends[k] - from};
  }
};

int compareValues(SortContext &context, const Values &a, const Values &b) {
  for (size_t k = 0; k < context.spec.keys.size(); ++k)
    if (int c = compareKeyValues(context, k, a[k], b[k]))
      return c;
  return 0;
}

// The values of the R-th record of a group's: KEYS of them a record in BYTES, ending at ENDS.
Values heldValues(const std::string &bytes, const std::vector<size_t> &ends, size_t r,
                  size_t keys) {
  return {bytes.data(), ends.data() + r * keys, r == 0 ? 0 : ends[r * keys - 1]};
}

// Appends the values of RECORD to BYTES and their ends to ENDS.
void appendValues(SortContext &context, const uint8_t *record, std::vector<uint8_t> &line,
                  RecordView &view, std::string &bytes, std::vector<size_t> &ends) {
  thread_local std::string value;
  thread_local std::vector<uint8_t> key;
  cutLine(context.spec, recordBytes(record, line), dataLength(record), view);
  for (size_t k = 0; k < context.spec.keys.size(); ++k) {
    keyValue(view, k, context, value, key);
    bytes += value;
    ends.push_back(bytes.size());
  }
}

// The values of one record kept apart from the group's (a record read back, the one before).
struct OwnValues {
  std::string bytes;
  std::vector<size_t> ends;
  Values view() const { return {bytes.data(), ends.data(), 0}; }
  void assign(const Values &values, size_t keys) {
    bytes.assign(values.data + values.base, values.data + values.ends[keys - 1]);
    ends.resize(keys);
    for (size_t k = 0; k < keys; ++k)
      ends[k] = values.ends[k] - values.base;
  }
};

} // namespace

// The distinct values of a group, in their order, as long as they fit in their share of the
// group's bound: two values it holds compare by their ranks, without the locale's comparison.
// Each value is placed once, by the comparison; a value found by its bytes has its id.
class ValueRanks {
public:
  static constexpr uint32_t kUnknown = UINT32_MAX;
  ValueRanks(SortContext &context, size_t bound) : context_(context), bound_(bound) {}

  // The id of VALUES; kUnknown when it is not held.
  uint32_t find(const Values &values) {
    if (starts_.empty())
      return kUnknown;
    keyOf(values);
    return slots_[slotOf(key_, hash_)];
  }
  // The same, after placing VALUES when they are new and there is room.
  uint32_t add(const Values &values) {
    keyOf(values);
    if (!slots_.empty()) {
      uint32_t id = slots_[slotOf(key_, hash_)];
      if (id != kUnknown)
        return id;
    }
    size_t keys = context_.spec.keys.size();
    size_t cost = key_.size() + kEntryBytes + keys * sizeof(size_t);
    if (bytes_ + cost > bound_)
      return kUnknown;
    bytes_ += cost;
    auto id = static_cast<uint32_t>(starts_.size());
    starts_.push_back(text_.size());
    text_ += key_;
    hashes_.push_back(hash_);
    for (size_t k = 0; k < keys; ++k)
      ends_.push_back(values.ends[k] - values.base);
    if (2 * starts_.size() > slots_.size())
      rehash();
    else
      slots_[slotOf(key_, hash_)] = id;
    // Its place: after a value that compares equal, else between the lower and the higher.
    const auto [low, same] = placeAmong(order_.size(), [&](size_t middle) {
      return compareValues(context_, values, held(order_[middle]));
    });
    order_.insert(order_.begin() + static_cast<long>(low), id);
    equal_.insert(equal_.begin() + static_cast<long>(low), same ? 1 : 0);
    stale_ = true;
    return id;
  }
  // The rank of a held value: equal values have one rank, and lower ranks go first.
  uint32_t rank(uint32_t id) {
    if (stale_) {
      ranks_.resize(starts_.size());
      uint32_t rank = 0;
      for (size_t k = 0; k < order_.size(); ++k) {
        if (k > 0 && equal_[k] == 0)
          ++rank;
        ranks_[order_[k]] = rank;
      }
      stale_ = false;
    }
    return ranks_[id];
  }
  // The order of two values and their ids.
  int compare(uint32_t x, const Values &a, uint32_t y, const Values &b) {
    if (x != kUnknown && y != kUnknown) {
      uint32_t rx = rank(x), ry = rank(y);
      return rx < ry ? -1 : rx > ry ? 1 : 0;
    }
    return compareValues(context_, a, b);
  }
  void clear() {
    text_.clear();
    starts_.clear();
    hashes_.clear();
    ends_.clear();
    slots_.clear();
    order_.clear();
    equal_.clear();
    ranks_.clear();
    bytes_ = 0;
    stale_ = false;
  }

private:
  // What a value takes beside its bytes: its place in the tables and two slots of the index.
  static constexpr size_t kEntryBytes = 40;

  // The bytes of all the values, then where each ends; and their hash.
  void keyOf(const Values &values) {
    size_t keys = context_.spec.keys.size();
    key_.assign(values.data + values.base, values.ends[keys - 1] - values.base);
    for (size_t k = 0; k + 1 < keys; ++k) {
      auto end = static_cast<uint32_t>(values.ends[k] - values.base);
      key_.append(reinterpret_cast<const char *>(&end), sizeof end);
    }
    hash_ = std::hash<std::string>()(key_);
  }
  std::string_view keyAt(uint32_t id) const {
    size_t end = id + 1 < starts_.size() ? starts_[id + 1] : text_.size();
    return std::string_view(text_).substr(starts_[id], end - starts_[id]);
  }
  // The values of a held id.
  Values held(uint32_t id) const {
    size_t keys = context_.spec.keys.size();
    return {text_.data() + starts_[id], ends_.data() + id * keys, 0};
  }
  // The slot of KEY in the index: its id's, or the free one where it would go.
  size_t slotOf(std::string_view key, size_t hash) const {
    size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      uint32_t id = slots_[at];
      if (id == kUnknown || (hashes_[id] == hash && keyAt(id) == key))
        return at;
    }
  }
  void rehash() {
    size_t size = 64;
    while (size < 4 * starts_.size())
      size *= 2;
    slots_.assign(size, kUnknown);
    size_t mask = slots_.size() - 1;
    for (uint32_t id = 0; id < starts_.size(); ++id) {
      size_t at = hashes_[id] & mask;
      while (slots_[at] != kUnknown)
        at = (at + 1) & mask;
      slots_[at] = id;
    }
  }

  SortContext &context_;
  size_t bound_;
  size_t bytes_ = 0;
  std::string text_;            // the values' keys, one after the other
  std::vector<size_t> starts_;  // by id: where its key starts in text_
  std::vector<size_t> hashes_;  // by id
  std::vector<size_t> ends_;    // by id: where each of its values ends
  std::vector<uint32_t> slots_; // the index: ids by hash, kUnknown where free
  std::vector<uint32_t> order_; // the ids in order
  std::vector<uint8_t> equal_;  // of order_: equal to the one before
  std::vector<uint32_t> ranks_; // by id
  bool stale_ = false;
  std::string key_;
  size_t hash_ = 0;
};

void prepareTieOrder(SortContext &context) {
  const SortSpecification &spec = context.spec;
  context.tie_key = -1;
  // Keys are made from the stored data again: only text records stored as they were read.
  if (!spec.locale_keys || spec.file_format != 0 || !spec.reformat.empty())
    return;
  for (size_t k = 0; k < spec.keys.size(); ++k)
    if (context.work_encoders[k] == KeyLocaleText) {
      context.tie_key = static_cast<int>(k);
      return;
    }
}

int compareTiedRecords(SortContext &context, const uint8_t *a, const uint8_t *b) {
  thread_local std::vector<uint8_t> line_a, line_b, bytes;
  thread_local std::string value_a, value_b;
  thread_local RecordView view_a, view_b;
  const SortSpecification &spec = context.spec;
  cutLine(spec, recordBytes(a, line_a), dataLength(a), view_a);
  cutLine(spec, recordBytes(b, line_b), dataLength(b), view_b);
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    keyValue(view_a, k, context, value_a, bytes);
    keyValue(view_b, k, context, value_b, bytes);
    if (int c = compareKeyValues(context, k, value_a, value_b))
      return c;
  }
  return 0;
}

size_t tieGroupBound(const SortContext &context) { return context.work.T2 / 8; }

size_t tieRanksBound(size_t bound) { return bound / 4; }

TieGroup::TieGroup(SortContext &context, size_t bound)
    : context_(context), bound_(bound),
      ranks_(std::make_unique<ValueRanks>(context, tieRanksBound(bound))) {}

TieGroup::~TieGroup() { clear(); }

bool TieGroup::sameKey(const uint8_t *record) const {
  int tail = context_.spec.main_function == kMerge ? 2 : 1;
  if (passing_)
    return keysEqual(record, last_key_.data(), tail);
  if (!offsets_.empty())
    return keysEqual(record, bytes_.data() + offsets_.back(), tail);
  return !pieces_.empty() && keysEqual(record, last_key_.data(), tail);
}

size_t TieGroup::heldBytes() const {
  return bytes_.size() + value_bytes_.size() +
         offsets_.size() * perRecord(context_.spec.keys.size());
}

// Whether the records with the held ones' key all compare equal: the locale text key is the
// last and the first record's is empty, which shares its key only with its equals.
bool TieGroup::allEqual() {
  const SortSpecification &spec = context_.spec;
  if (context_.tie_key + 1 != static_cast<int>(spec.keys.size()) ||
      !context_.collation->emptyKeyAlone())
    return false;
  cutLine(spec, recordBytes(bytes_.data(), line_), dataLength(bytes_.data()), view_);
  const FieldRange &key = spec.keys[static_cast<size_t>(context_.tie_key)];
  const char *start = nullptr, *end = nullptr;
  rangeExtent(view_, key, spec, &start, &end);
  return start == end || keptText(view_, key, context_).empty();
}

int TieGroup::add(const uint8_t *record, const Put &put) {
  if (passing_)
    return put(record, true);
  offsets_.push_back(bytes_.size());
  bytes_.insert(bytes_.end(), record, record + recordSize(record));
  // A record alone goes out as it is: values are made once it has company.
  if (offsets_.size() < 2 && pieces_.empty())
    return 0;
  if (put && offsets_.size() == 2 && pieces_.empty() && allEqual()) {
    const uint8_t *first = bytes_.data();
    last_key_.assign(first, first + 8 + keyLength(first));
    int rc = put(first, false);
    if (rc == 0)
      rc = put(bytes_.data() + offsets_[1], true);
    clearHeld();
    passing_ = true;
    return rc;
  }
  valueHeld();
  if (offsets_.size() < 2 || heldBytes() <= bound_)
    return 0;
  return spill();
}

void TieGroup::valueHeld() {
  for (; valued_ < offsets_.size(); ++valued_)
    appendValues(context_, bytes_.data() + offsets_[valued_], line_, view_, value_bytes_,
                 value_ends_);
}

// Records are held in key order, and equal keys in input order: they go in the order of
// their values, those that compare equal as they came. Values of the same bytes compare
// equal, so the records are first put together by their bytes, and the locale's comparison
// orders the distinct values only. equal_ tells of each record in the order whether it
// compares equal to the one before.
void TieGroup::orderHeld() {
  valueHeld();
  size_t keys = context_.spec.keys.size();
  size_t n = offsets_.size();
  auto held = [&](size_t r) { return heldValues(value_bytes_, value_ends_, r, keys); };
  // The bytes of all the record's values, then where each ends.
  auto compareBytes = [&](size_t x, size_t y) {
    Values a = held(x), b = held(y);
    std::string_view va(a.data + a.base, a.ends[keys - 1] - a.base);
    std::string_view vb(b.data + b.base, b.ends[keys - 1] - b.base);
    if (int c = va.compare(vb))
      return c;
    for (size_t k = 0; k + 1 < keys; ++k)
      if (a.ends[k] - a.base != b.ends[k] - b.base)
        return a.ends[k] - a.base < b.ends[k] - b.base ? -1 : 1;
    return 0;
  };
  order_.resize(n);
  for (size_t r = 0; r < n; ++r)
    order_[r] = r;
  std::sort(order_.begin(), order_.end(), [&](size_t x, size_t y) {
    int c = compareBytes(x, y);
    return c != 0 ? c < 0 : x < y;
  });
  // The distinct values, each a run of order_ in input order, by its first record.
  distinct_.clear();
  for (size_t i = 0; i < n; ++i)
    if (i == 0 || compareBytes(order_[i - 1], order_[i]) != 0)
      distinct_.push_back(i);
  equal_.assign(n, 1);
  if (n > 0)
    equal_[0] = 0;
  if (distinct_.size() <= 1)
    return;
  distinct_.push_back(n);
  size_t d = distinct_.size() - 1;
  auto first = [&](size_t v) { return held(order_[distinct_[v]]); };
  ids_.resize(d);
  for (size_t v = 0; v < d; ++v)
    ids_[v] = ranks_->add(first(v));
  auto compareDistinct = [&](size_t x, size_t y) {
    return ranks_->compare(ids_[x], first(x), ids_[y], first(y));
  };
  // The distinct values in order, each with whether it compares equal to the one before.
  runs_.clear();
  if (d <= kFewValues) {
    // By insertion: the comparison that places a value tells whether it equals another.
    for (size_t v = 0; v < d; ++v) {
      const auto [low, same] = placeAmong(
          runs_.size(), [&](size_t middle) { return compareDistinct(v, runs_[middle].first); });
      runs_.insert(runs_.begin() + static_cast<long>(low), {v, same});
    }
  } else {
    for (size_t v = 0; v < d; ++v)
      runs_.push_back({v, false});
    std::sort(runs_.begin(), runs_.end(),
              [&](const auto &x, const auto &y) { return compareDistinct(x.first, y.first) < 0; });
    for (size_t k = 1; k < d; ++k)
      runs_[k].second = compareDistinct(runs_[k - 1].first, runs_[k].first) == 0;
  }
  sorted_.clear();
  for (size_t at = 0; at < d;) {
    // Distinct values that compare equal: their records as they came.
    size_t end = at + 1;
    while (end < d && runs_[end].second)
      ++end;
    size_t from = sorted_.size();
    for (size_t k = at; k < end; ++k) {
      size_t v = runs_[k].first;
      sorted_.insert(sorted_.end(), order_.begin() + static_cast<long>(distinct_[v]),
                     order_.begin() + static_cast<long>(distinct_[v + 1]));
    }
    if (end - at > 1)
      std::sort(sorted_.begin() + static_cast<long>(from), sorted_.end());
    equal_[from] = 0;
    for (size_t k = from + 1; k < sorted_.size(); ++k)
      equal_[k] = 1;
    at = end;
  }
  order_.swap(sorted_);
}

// The held records go to a new piece in their order; pieces of one level are merged once
// there are kPieceFanIn of them, so that a record is written again once a level.
int TieGroup::spill() {
  orderHeld();
  const uint8_t *last = bytes_.data() + offsets_.back();
  last_key_.assign(last, last + 8 + keyLength(last));
  MidRunWriter writer(context_);
  int rc = writer.open(bytes_.size());
  for (size_t k = 0; k < order_.size() && rc == 0; ++k)
    rc = writer.put(bytes_.data() + offsets_[order_[k]], nullptr);
  if (rc == 0)
    rc = writer.finish(pieces_);
  clearHeld();
  if (rc != 0)
    return rc;
  levels_.push_back(0);
  while (rc == 0 && levels_.size() >= kPieceFanIn &&
         std::all_of(levels_.end() - kPieceFanIn, levels_.end(),
                     [&](int level) { return level == levels_.back(); }))
    rc = mergeTail(kPieceFanIn);
  return rc;
}

// The last COUNT pieces become one, a level above theirs.
int TieGroup::mergeTail(size_t count) {
  size_t first = pieces_.size() - count;
  uint64_t bound = 0;
  for (size_t k = first; k < pieces_.size(); ++k)
    bound += pieces_[k].bytes;
  int level = *std::max_element(levels_.begin() + static_cast<long>(first), levels_.end()) + 1;
  MidRunWriter writer(context_);
  int rc = writer.open(bound);
  if (rc == 0)
    rc = mergePieces(first, false,
                     [&](const uint8_t *record, bool) { return writer.put(record, nullptr); });
  std::vector<MidRunEntry> merged;
  if (rc == 0)
    rc = writer.finish(merged);
  std::vector<MidRunEntry> old(std::make_move_iterator(pieces_.begin() + static_cast<long>(first)),
                               std::make_move_iterator(pieces_.end()));
  pieces_.resize(first);
  levels_.resize(first);
  int freed = FreeMidRuns(context_, old);
  if (rc != 0)
    return rc;
  pieces_.push_back(std::move(merged.front()));
  levels_.push_back(level);
  return freed;
}

// Merges the pieces from FIRST on, and the held records when WITH_HELD, in the group's
// order: records that compare equal by the piece they come from, the held ones last, as
// they came in.
int TieGroup::mergePieces(size_t first, bool with_held, const Put &put) {
  struct Source {
    std::unique_ptr<RunCursor> cursor; // null for the held records
    size_t next = 0;                   // of the held records, in their order
    const uint8_t *record = nullptr;   // null once the source has ended
    OwnValues values;
    uint32_t id = ValueRanks::kUnknown; // of the record's values
  };
  size_t keys = context_.spec.keys.size();
  size_t count = pieces_.size() - first;
  if (with_held && !offsets_.empty())
    orderHeld();
  bool held = with_held && !order_.empty();
  std::vector<Source> sources(count + (held ? 1 : 0));
  auto values = [&](const Source &source) {
    if (source.cursor)
      return source.values.view();
    return heldValues(value_bytes_, value_ends_, order_[source.next], keys);
  };
  auto fill = [&](Source &source) {
    if (source.cursor->ended) {
      source.record = nullptr;
      return;
    }
    source.record = source.cursor->current;
    source.values.bytes.clear();
    source.values.ends.clear();
    appendValues(context_, source.record, line_, view_, source.values.bytes, source.values.ends);
    source.id = ranks_->find(source.values.view());
  };
  size_t block = std::max<size_t>(bound_ / (2 * std::max<size_t>(count, 1)), 4096);
  for (size_t k = 0; k < count; ++k) {
    int rc = 0;
    sources[k].cursor =
        OpenReadMidFile(context_, pieces_[first + k], block, static_cast<uint32_t>(k), &rc);
    if (rc == 0)
      rc = sources[k].cursor->nextBlock();
    if (rc != 0)
      return rc;
    fill(sources[k]);
  }
  if (held) {
    sources.back().record = bytes_.data() + offsets_[order_[0]];
    sources.back().id = ranks_->find(values(sources.back()));
  }
  auto after = [&](size_t x, size_t y) {
    const Source &a = sources[x], &b = sources[y];
    int c = ranks_->compare(a.id, values(a), b.id, values(b));
    return c != 0 ? c > 0 : x > y;
  };
  std::vector<size_t> heap;
  for (size_t k = 0; k < sources.size(); ++k)
    if (sources[k].record != nullptr)
      heap.push_back(k);
  std::make_heap(heap.begin(), heap.end(), after);
  OwnValues previous;
  uint32_t previous_id = ValueRanks::kUnknown;
  bool have_previous = false;
  uint64_t records = 0;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), after);
    Source &source = sources[heap.back()];
    bool equal = false;
    if (with_held) {
      Values now = values(source);
      equal = have_previous && ranks_->compare(previous_id, previous.view(), source.id, now) == 0;
      previous.assign(now, keys);
      previous_id = source.id;
      have_previous = true;
    }
    if (int rc = put(source.record, equal))
      return rc;
    if (source.cursor) {
      source.cursor->current += recordSize(source.record);
      if (source.cursor->current >= source.cursor->end)
        if (int rc = source.cursor->nextBlock())
          return rc;
      fill(source);
    } else {
      ++source.next;
      source.record =
          source.next < order_.size() ? bytes_.data() + offsets_[order_[source.next]] : nullptr;
      if (source.record != nullptr)
        source.id = ranks_->find(values(source));
    }
    if (source.record != nullptr)
      std::push_heap(heap.begin(), heap.end(), after);
    else
      heap.pop_back();
    if ((++records & 63) == 0 && context_.stopped())
      return context_.currentReturnCode();
  }
  return 0;
}

int TieGroup::flush(const Put &put) {
  int rc = 0;
  passing_ = false;
  if (!pieces_.empty()) {
    while (rc == 0 && pieces_.size() > kPieceFanIn)
      rc = mergeTail(std::min(kPieceFanIn, pieces_.size() - kPieceFanIn + 1));
    if (rc == 0)
      rc = mergePieces(0, true, put);
  } else if (offsets_.size() == 1) {
    rc = put(bytes_.data() + offsets_[0], false);
  } else if (offsets_.size() > 1) {
    orderHeld();
    for (size_t k = 0; k < order_.size() && rc == 0; ++k)
      rc = put(bytes_.data() + offsets_[order_[k]], equal_[k] != 0);
  }
  clearHeld();
  levels_.clear();
  ranks_->clear();
  int freed = FreeMidRuns(context_, pieces_);
  return rc != 0 ? rc : freed;
}

void TieGroup::clearHeld() {
  bytes_.clear();
  offsets_.clear();
  order_.clear();
  equal_.clear();
  sorted_.clear();
  distinct_.clear();
  runs_.clear();
  value_bytes_.clear();
  value_ends_.clear();
  valued_ = 0;
}

void TieGroup::clear() {
  clearHeld();
  ranks_->clear();
  passing_ = false;
  levels_.clear();
  FreeMidRuns(context_, pieces_);
}

} // namespace vlqn
