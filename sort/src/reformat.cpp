/*
 * Builds the reformatted record by appending constants and field ranges to OUT in list order.
 * Binary ranges are cut at the end of the record, while text ranges are filtered and upper-cased
 * by their modifiers. A length prefix is reserved first and filled in last, when the total is
 * known.
 */
#include "engine.h"

#include <cctype>

namespace vlqn {

void buildReformattedRecord(const RecordView &record, const SortSpecification &spec,
                            std::string &out) {
  out.clear();
  size_t prefix = 0;
  int prefix_type = -1;
  size_t first = 0;
  if (spec.reformat_prefix && !spec.reformat.empty()) {
    prefix_type = spec.reformat[0].range.type;
    prefix = prefix_type <= kRlength2x ? 2 : 4;
    out.assign(prefix, '\0');
    first = 1;
  }
  bool binary = spec.file_format == 1;
  for (size_t k = first; k < spec.reformat.size(); ++k) {
    const ReformatItem &item = spec.reformat[k];
    if (item.kind == 1) {
      out += item.constant.bytes;
      continue;
    }
    const FieldRange &range = item.range;
    if (binary) {
      // A missing field adds nothing, not even padding.
      if (!record.missing.empty() && record.missing[static_cast<size_t>(range.start_field)])
        continue;
      const char *record_end = record.fields.back();
      const char *s = record.fields[static_cast<size_t>(range.start_field)] + range.start_char;
      const char *e = record.fields[static_cast<size_t>(range.end_field)] + range.end_char;
      if (e > record_end)
        e = record_end;
      if (s < e)
        out.append(s, e);
      continue;
    }
    const char *s = nullptr, *e = nullptr;
    rangeExtent(record, range, spec, &s, &e);
    for (const char *p = s; p < e; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (range.d && !(c == '\t' || c == '\n' || c == ' ' || std::isalnum(c)))
        continue;
      // When both are set, d decides and i is ignored.
      if (!range.d && range.i && !(c == '\t' || c == '\n' || (c >= 0x20 && c <= 0x7E)))
        continue;
      out += range.f ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    }
  }
  if (prefix > 0) {
    uint32_t total = static_cast<uint32_t>(out.size());
    uint32_t value = total;
    if (prefix_type == kRlength2x)
      value = total - 2;
    else if (prefix_type == kRlength4x)
      value = total - 4;
    // The low byte goes first: a total of 300 with a 2-byte prefix is stored as 0x2C 0x01, and as
    // 0x2A 0x01 (298) for kRlength2x, which leaves out the prefix.
    for (size_t b = 0; b < prefix; ++b)
      out[b] = static_cast<char>(value >> (8 * b));
  }
}

} // namespace vlqn
