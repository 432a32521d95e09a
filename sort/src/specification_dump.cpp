/*
 * Renders a sort specification as readable text and returns it as one string, without changing the
 * specification. The dump is built front to back: general options and flags, inputs, record
 * format, keys, conditions, sums and the reformat list, with lines ended by CR LF. Small helpers
 * turn a field range, a constant or a condition's outcome into text, and the key, condition and
 * reformat sections share them. Field types in ranges are looked up through the specification's
 * own format entries, so the helpers need the whole specification and not just the range.
 */
#include "parser.h"

#include <cstdarg>
#include <cstdio>

namespace vlqn {
namespace {

// Formats into a fixed buffer, so one call yields at most 1023 characters and longer text is cut
// there. Arguments pass through varargs unconverted: their types must match the pattern, and
// strings need c_str().
std::string format(const char *pattern, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

const char *truth(bool value) { return value ? "true" : "false"; }

// FIELD indexes spec.format. Without format entries, or with an index outside them (an unset end
// field is -1), the answer is "char".
std::string typeName(const SortSpecification &spec, int field) {
  if (spec.format.empty() || field < 0 || field >= static_cast<int>(spec.format.size()))
    return "char";
  return FieldTypeTable[spec.format[static_cast<size_t>(field)].type].name;
}

// A default range starts as "(0,-1,-1,ff) - (-1,-1,-1, 0)": -1 marks a position not given, and the
// masks are hex padded to two places.
std::string range(const SortSpecification &spec, const FieldRange &r) {
  std::string out =
      format("(%d,%d,%d,%2x) - (%d,%d,%d,%2x)  ", r.start_field, r.start_char, r.start_bit,
             r.start_mask, r.end_field, r.end_char, r.end_bit, r.end_mask);
  // The type comes from the format entry of the start field, not from r.type. The temporary string
  // lives until the call ends, so its c_str() stays valid.
  out += format("type<%s> ", typeName(spec, r.start_field).c_str());
  out += format("bar(%d)\r\n", r.barrier);
  out += "mods(";
  if (r.b_s)
    out += "b_s ";
  if (r.b_e)
    out += "b_e ";
  if (r.d)
    out += "d ";
  if (r.e)
    out += "e ";
  if (r.f)
    out += "f ";
  if (r.i)
    out += "i ";
  if (r.n)
    out += "n ";
  if (r.r)
    out += "r ";
  out += ")\r\n";
  return out;
}

std::string constant(const Constant &c) {
  std::string out;
  switch (c.type) {
  case kConstChar:
    return format("CHAR const=<%s>\r\n", c.bytes.c_str());
  case kConstNull:
    return "NULL const\r\n";
  case kConstBit:
    out = "BIT const";
    break;
  case kConstHex:
    out = "HEX const";
    break;
  case kConstDecimal:
    out = "DECIMAL const";
    break;
  default:
    out = "FLOAT const";
    break;
  }
  // Unsigned, so that a byte such as 0xFF prints as ff and is not sign-extended. Bytes get no
  // leading zero: 0x05 0x1F prints as 51f.
  for (unsigned char b : c.bytes)
    out += format("%x", b);
  return out + "\r\n";
}

// The two reserved negative values become words; other values print as plain numbers.
std::string successor(int value) {
  if (value == kInclude)
    return "inc";
  if (value == kOmit)
    return "omit";
  return std::to_string(value);
}

} // namespace

std::string dumpSpecification(const SortSpecification &spec) {
  // Indexed by MainFunction; the fifth entry makes kNoMain show as "Sort".
  static const char *mains[] = {"Sort", "Merge", "Copy", "Check", "Sort"};
  std::string out = "\r\nX/Open Specifications structure\r\n";
  // The time this source was compiled, so dumps of equal specifications can differ between builds.
  out += std::string("Syntax Compiled on: ") + __DATE__ + ", " + __TIME__ + "\r\n";
  out += "-----------------------------------------------\r\n";
  out += format("main_function: %s\r\n", mains[spec.main_function]);
  out += format("stopaft: %ld \r\n", static_cast<long>(spec.stopaft));
  out += format("skiprec: %ld \r\n", static_cast<long>(spec.skiprec));
  out += format("y: %ld \r\n", static_cast<long>(spec.y));
  out += format("memlim: %ld \r\n", static_cast<long>(spec.memlim));
  out += format("null: %x \r\n", spec.null_byte);
  out += "FLAGS: ";
  out += format("A(%s) ", truth(spec.A));
  out += format("u(%s) ", truth(spec.u));
  out += format("v(%s) ", truth(spec.v));
  out += format("ustop(%s) ", truth(spec.ustop));
  out += format("nullhighest(%s) ", truth(spec.nullhighest));
  out += format("trace(%s) ", truth(spec.trace));
  out += format("nomsg(%s)\r\n", truth(spec.nomsg));
  if (spec.tdirs.empty())
    out += "TDIR: default\r\n";
  // Directories appear in stored order, the one given last first.
  for (const auto &dir : spec.tdirs)
    out += format("TDIR: %s\r\n", dir.c_str());
  out += spec.input_exit != nullptr ? "INPUT_USER_EXITS: provided" : "INPUT_USER_EXITS: none ";
  out += spec.output_exit != nullptr ? "OUTPUT_USER_EXITS: provided " : "OUTPUT_USER_EXITS: none ";
  out += format("INPUT-SOURCES: %d\r\n", static_cast<int>(spec.inputs.size()));
  for (size_t k = 0; k < spec.inputs.size(); ++k) {
    const FileRecord &in = spec.inputs[k];
    if (in.kind == 1)
      out += format("   %d) source-buffer: <%s>\r\n", static_cast<int>(k), in.name.c_str());
    else if (in.kind == 2)
      out += format("   %d) stdin\r\n", static_cast<int>(k));
    else
      out += format("   %d) input_file: <%s>\r\n", static_cast<int>(k), in.name.c_str());
  }
  out += format("EXTRACT_OFFSETS: %d\r\n", static_cast<int>(spec.inputs.size()));
  // Runs over the inputs, not the stored offsets: with three inputs and the single offset 8, the
  // lines show 8, 0 and 0.
  for (size_t k = 0; k < spec.inputs.size(); ++k)
    out += format("%d) %d\r\n", static_cast<int>(k),
                  k < spec.extract_offsets.size() ? spec.extract_offsets[k] : 0);
  out += "INPUT-STRUCTURE\r\n";
  out += spec.file_format == 0 ? " File Format == TEXT\r\n" : " File Format == BINARY\r\n";
  out += "   RECORD FORMAT: ";
  out += spec.record_format == 1 ? "variable length\r\n" : "fixed length\r\n";
  out += format("FORMAT ENTRIES: number of entries=%d\r\n", static_cast<int>(spec.format.size()));
  for (size_t k = 0; k < spec.format.size(); ++k) {
    const FormatEntry &f = spec.format[k];
    out += format("      (%d) type=<%10s> length=%5d offset=%5d barrier=%5d nullable=<%d> "
                  "flengthable=<%d> \r\n",
                  static_cast<int>(k), FieldTypeTable[f.type].name, f.length, f.offset, f.barrier,
                  f.nullable ? 1 : 0, f.flengthable ? 1 : 0);
  }
  out += format("KEYS: %d \r\n", static_cast<int>(spec.keys.size()));
  out += format("   largest field: = %d \r\n", spec.largest_field);
  // Keys are numbered from 1, while the other numbered lists here start at 0.
  for (size_t k = 0; k < spec.keys.size(); ++k)
    out += format("   %2d)", static_cast<int>(k + 1)) + range(spec, spec.keys[k]);
  out += format("CONDITIONS: %d \r\n", static_cast<int>(spec.conditions.size()));
  // Indexed by relation + 3, as relations run from -3 to 3: LT (-3) takes entry 0, EQ (1) entry 4,
  // GE (3) entry 6. The unused 0 falls on "?".
  static const char *relations[] = {"LT", "LE", "NE", "?", "EQ", "GT", "GE"};
  for (size_t k = 0; k < spec.conditions.size(); ++k) {
    const SelectCondition &c = spec.conditions[k];
    out += format("   (%d) ", static_cast<int>(k));
    out += format("S:%4s F:%4s ", successor(c.success).c_str(), successor(c.failure).c_str());
    out += range(spec, c.first);
    out += format("  <%s>\r\n", relations[c.relation + 3]);
    if (c.second_kind == 0)
      out += "range" + range(spec, c.second);
    else
      out += constant(c.constant);
  }
  out += format("SUM: %d\r\n", static_cast<int>(spec.sums.size()));
  for (const auto &s : spec.sums)
    out += format("   sum field: %d mul: %d type: %s\r\n", s.field, s.multiplier,
                  FieldTypeTable[s.type].name);
  out += format("REFORMAT: %d\r\n", static_cast<int>(spec.reformat.size()));
  for (size_t k = 0; k < spec.reformat.size(); ++k) {
    const ReformatItem &item = spec.reformat[k];
    out += format("   %d): type=", static_cast<int>(k));
    if (item.kind == 1)
      out += constant(item.constant);
    else if (item.range.type <= kRlength4x && k == 0 && spec.reformat_prefix)
      out += std::string(FieldTypeTable[item.range.type].name) + "\r\n";
    else
      out += "  RANGE " + range(spec, item.range);
  }
  return out;
}

} // namespace vlqn
