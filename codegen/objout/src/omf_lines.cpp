// OMF line-number records (LINNUM) in the HLL line-number layout: the
// source-file table, then one line table per code segment.
#include "driver/messages.h"
#include "omf_state.h"
#include "select/source_lines.h"
#include "symbols/symbol.h"

namespace {

// A broken rule inside the writer ends in this fatal message, so callers can go on without an
// error return.
[[noreturn]] void inconsistent() { msg_fatal(msg_get(), 17); }

// The owner pointer is the section number that write_lines passes by address. The last two
// parameters are ignored, so a table cut into several records repeats the same leading bytes in
// each.
std::vector<uint8_t> linnum_header(OmfWriter::State &, const void *owner, bool, uint32_t) {
  std::vector<uint8_t> h = {0x95, 0x00};
  omf::put_index(h, *static_cast<const uint32_t *>(owner));
  return h;
}

void write_lines(OmfWriter::State &s, uint32_t section, OmfCarrier &c,
                 std::vector<OmfPatch> &patches) {
  // Patches must be applied while the table is still in the carrier, since on_disk is false and
  // closed records are not reached.
  omf_apply_patches(s, patches, c, false, nullptr);
  if (!patches.empty())
    inconsistent(); // a line table's procedure without its place
  omf_close_carrier(s, c, &section, linnum_header, omf_temp_sink);
}

} // namespace

void OmfWriter::declareSourceFile(int32_t file, uint16_t length, const char *name) {
  State &s = *s_;
  if (file < 0)
    inconsistent();
  if (s.source_files.size() <= static_cast<size_t>(file))
    s.source_files.resize(static_cast<size_t>(file) + 1, {0, 0});
  s.names.push_back({std::string(name, length), 0});
  s.source_files[static_cast<size_t>(file)] = {length, static_cast<uint32_t>(s.names.size() - 1)};
}

void OmfWriter::beginLineNumbers() {
  State &s = *s_;
  if (!s.begun)
    return;
  // The 12 counts the three 32-bit words that follow the size field. Names of 5 and 200 bytes give
  // 12 + 6 + 202 = 220.
  uint32_t size = 12;
  for (const auto &f : s.source_files)
    size += f.first + (f.first >= 128 ? 2u : 1u);
  uint32_t files = static_cast<uint32_t>(s.source_files.size());
  OmfCarrier c;
  std::vector<uint8_t> &d = c.data;
  omf::put16(d, 0);
  omf::put8(d, 3);
  omf::put8(d, 0);
  omf::put16(d, files);
  omf::put16(d, 0);
  omf::put32(d, size);
  omf::put32(d, 0);
  omf::put32(d, 0);
  omf::put32(d, files);
  for (const auto &f : s.source_files) {
    // This split must agree with the size computed above. A length of 300 becomes 0x81 0x2C, while
    // 100 is the single byte 0x64.
    if (f.first >= 128) {
      d.push_back(uint8_t(0x80 | (f.first >> 8)));
      d.push_back(uint8_t(f.first));
    } else {
      d.push_back(uint8_t(f.first));
    }
    const std::string &text = s.names[f.second].text;
    d.insert(d.end(), text.begin(), text.end());
  }
  std::vector<OmfPatch> none;
  write_lines(s, 0, c, none);
}

void OmfWriter::addLineNumbers(int32_t section, uint32_t, LineItem *first, LineItem *items,
                               IlSymbol *procedure) {
  State &s = *s_;
  if (!s.begun || first == nullptr)
    return;
  if (section < 1 || static_cast<size_t>(section) >= s.sections.size())
    inconsistent();
  // Items are chained by their index in the items array; a negative index ends the chain.
  auto next = [&](const LineItem *item) -> LineItem * {
    return item->next < 0 ? nullptr : &items[item->next];
  };
  OmfCarrier c;
  std::vector<OmfPatch> patches;
  std::vector<uint8_t> &d = c.data;
  uint8_t type = 0;
  uint32_t left = 0; // items still covered by the current header
  for (LineItem *item = first; item != nullptr; item = next(item)) {
    // Each header states its item count ahead of the items, so the run is counted first. The count
    // field has 16 bits: 70000 items of one form become runs of 65535 and 4465.
    if (left == 0 || item->form != type) {
      type = item->form;
      uint32_t run = 0;
      for (LineItem *i = item; i != nullptr && i->form == type && run < 65535; i = next(i))
        ++run;
      left = run;
      omf::put16(d, 0);
      omf::put8(d, type);
      omf::put8(d, 0);
      omf::put16(d, run);
      // The position is taken before the zero placeholder is appended, because omf_reference needs
      // to know where the field starts.
      uint32_t at = static_cast<uint32_t>(d.size());
      omf::put16(d, 0);
      // Without a procedure, the null target and the other fixup type make the field refer to the
      // section.
      omf_reference(s, section, c, at, procedure != nullptr ? 7 : 8, procedure, patches);
      at = static_cast<uint32_t>(d.size());
      omf::put32(d, 0);
      omf_reference(s, section, c, at, procedure != nullptr ? 1 : 3, procedure, patches);
    }
    if (type == 5)
      omf::put32(d, item->line_number);
    else
      omf::put16(d, item->line_number);
    // File numbers count from 0 in source_files but from 1 in the record.
    omf::put16(d, item->file + 1u);
    omf::put32(d, item->offset);
    --left;
  }
  write_lines(s, static_cast<uint32_t>(section), c, patches);
}
