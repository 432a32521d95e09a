#include "idsl/step_range_source.hpp"

#include "idsl/address_space.hpp"
#include "idsl/section.hpp"
#include "idsl/thread.hpp"
#include "readers/debug_reader.hpp"

#include <vector>

namespace {

constexpr uint8_t language_cobol = 6;

const Segment_Range *range_holding(Debug_Reader &reader, uint32_t section_number, uint32_t offset) {
  CUL_Pointer_List<Segment_Range> &ranges = reader.address_ranges();
  for (uint32_t i = 0; i < ranges.count(); ++i) {
    const Segment_Range *range = ranges.at(i);
    if (range->section != nullptr && range->section->number == section_number &&
        offset >= range->offset && uint64_t{offset} < uint64_t{range->offset} + range->size)
      return range;
  }
  return nullptr;
}

// Mode 1 runs through code it knows nothing of; the other modes stop there.
std::unique_ptr<Location_Range_Interface> whole_section(Section &section, Thread &thread) {
  if (thread.step_mode() != 1)
    return nullptr;
  return section.range().clone();
}

std::unique_ptr<Location_Range_Interface> whole_record(Section &section, Thread &thread,
                                                       const Segment_Range &record) {
  if (thread.step_mode() != 1)
    return nullptr;
  const Unsigned_Bits start(section.start().address().low_word() + record.offset);
  return section.address_space()->make_range(start, Unsigned_Bits(record.size));
}

// Code without debug data in a section that also holds code with it (a
// compiler's helper beside the functions of a unit, such as the one a
// position-independent function calls to find its data): mode 1 runs through
// the stretch around it that no unit covers. A range of the whole section
// would hold the units' lines too, and the step would run through them on to
// the program's end.
std::unique_ptr<Location_Range_Interface> unknown_code(Section &section, uint32_t offset,
                                                       Thread &thread) {
  if (thread.step_mode() != 1)
    return nullptr;
  uint32_t begin = 0;
  uint32_t length = 0;
  if (!section.uncovered_stretch(offset, begin, length))
    return section.range().clone();
  const Unsigned_Bits start(section.start().address().low_word() + begin);
  return section.address_space()->make_range(start, Unsigned_Bits(length));
}

} // namespace

std::unique_ptr<Step_Range_Source> make_run_command() {
  return std::make_unique<Step_Range_Source>();
}

std::unique_ptr<Location_Range_Interface>
Step_Range_Source::next_range(Section &section, const Unsigned_Bits &address, Thread &thread) {
  if (section.has_debug_info() == 0)
    return whole_section(section, thread);
  const uint32_t offset = address.low_word() - section.start().address().low_word();
  Debug_Reader *reader = section.reader_at(offset);
  const Segment_Range *record =
      reader == nullptr ? nullptr : range_holding(*reader, section.number(), offset);
  if (record == nullptr)
    return unknown_code(section, offset, thread);
  if (reader->line_records().count() == 0)
    return whole_record(section, thread, *record);

  Address_Space *space = section.address_space();
  std::vector<std::unique_ptr<Code_Range>> here;
  reader->address_code_ranges(here, Section_Address{record->section, offset});
  if (here.empty()) {
    // Landed ahead of the function's first line: run up to it.
    CUL_Pointer_List<Line_Record> all;
    reader->range_lines(all, record);
    if (all.count() != 0)
      return space->make_range(address, Unsigned_Bits(all.at(0)->offset - offset));
    return whole_record(section, thread, *record);
  }

  uint32_t stop_inside = 0;
  if (thread.step_flag() == 0) {
    stop_inside = thread.pc_is_call();
    if (reader->language() == language_cobol)
      stop_inside = 1;
  }
  if (stop_inside == 0)
    return nullptr;
  for (const std::unique_ptr<Code_Range> &line : here) {
    if (line->offset == offset)
      return nullptr;
    if (line->offset < offset && uint64_t{offset} < uint64_t{line->offset} + line->length)
      return space->make_range(address, Unsigned_Bits(line->offset + line->length - offset));
  }
  return nullptr;
}

std::unique_ptr<Location_Range_Interface>
Step_Range_Source::fallback_range(Section &, const Unsigned_Bits &, Thread &) {
  return nullptr;
}
