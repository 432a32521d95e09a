#include "collation_ties.h"

#include "locale_keys.h"
#include "work_records.h"

#include <algorithm>

namespace vlqn {
namespace {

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

// One key's compared value of RECORD: a locale text key's kept text, another key's bytes.
void keyValue(const RecordView &record, size_t k, SortContext &context, std::string &value,
              std::vector<uint8_t> &bytes) {
  if (context.work_encoders[k] == KeyLocaleText) {
    value = keptText(record, context.spec.keys[k], context);
    return;
  }
  fieldKey(record, k, context, bytes);
  value.assign(bytes.begin(), bytes.end());
}

// The order of two values of key K: a locale text key's by the locale's comparison.
int compareKeyValues(SortContext &context, size_t k, const std::string &a, const std::string &b) {
  if (context.work_encoders[k] != KeyLocaleText)
    return compareWords(reinterpret_cast<const uint8_t *>(a.data()), a.size(),
                        reinterpret_cast<const uint8_t *>(b.data()), b.size());
  int c = context.collation->compare(a.data(), a.size(), b.data(), b.size());
  return context.spec.keys[k].r ? -c : c;
}

} // namespace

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

bool TieGroup::sameKey(SortContext &context, const uint8_t *record) const {
  int tail = context.spec.main_function == kMerge ? 2 : 1;
  return !offsets_.empty() && keysEqual(record, bytes_.data() + offsets_.back(), tail);
}

void TieGroup::add(const uint8_t *record) {
  offsets_.push_back(bytes_.size());
  bytes_.insert(bytes_.end(), record, record + recordSize(record));
}

const std::vector<const uint8_t *> &TieGroup::ordered(SortContext &context) {
  order_.clear();
  equal_.assign(offsets_.size(), 0);
  if (offsets_.size() == 1)
    order_.push_back(bytes_.data() + offsets_[0]);
  if (offsets_.size() <= 1)
    return order_;
  // The values compareTiedRecords compares, made once for each record.
  const SortSpecification &spec = context.spec;
  size_t keys = spec.keys.size();
  size_t n = offsets_.size();
  values_.resize(n * keys);
  std::vector<uint8_t> bytes;
  for (size_t r = 0; r < n; ++r) {
    const uint8_t *record = bytes_.data() + offsets_[r];
    cutLine(spec, recordBytes(record, line_), dataLength(record), view_);
    for (size_t k = 0; k < keys; ++k)
      keyValue(view_, k, context, values_[r * keys + k], bytes);
  }
  auto compare = [&](size_t x, size_t y) {
    for (size_t k = 0; k < keys; ++k)
      if (int c = compareKeyValues(context, k, values_[x * keys + k], values_[y * keys + k]))
        return c;
    return 0;
  };
  std::vector<size_t> order(n);
  for (size_t r = 0; r < n; ++r)
    order[r] = r;
  // Records are held in key order, and equal keys in input order: a stable sort keeps it.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t x, size_t y) { return compare(x, y) < 0; });
  for (size_t k = 0; k < n; ++k) {
    order_.push_back(bytes_.data() + offsets_[order[k]]);
    if (k > 0)
      equal_[k] = compare(order[k - 1], order[k]) == 0;
  }
  return order_;
}

void TieGroup::clear() {
  bytes_.clear();
  offsets_.clear();
}

} // namespace vlqn
