// OMF data records (LEDATA, LIDATA), their fixups and the patches that wait
// for a target's offset.
#include "driver/containers.h"
#include "driver/messages.h"
#include "omf_state.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace omf {

// Gathers section bytes in open carriers, cuts them into data records with their fixups, and fills
// in offsets as targets get their places. Bytes arrive through a section's OutBuffer, whose flush
// appends to the open carrier, or through emitDataAt. omf_reference records a fixup and, for an
// unplaced target in this module, a patch. omf_close_carrier writes the records and notes where
// their bytes went, which lets omf_apply_patches reach them afterwards. Section 0 stands for the
// current symbol with its own record. A type without location bits gives 0xFFFF here, which
// omf_reference treats as fatal.
uint16_t location_bits(uint8_t type) {
  switch (type) {
  case 1:
  case 2:
  case 3:
    return 0x6400;
  case 4:
    return 0x4C00;
  case 5:
    return 0x6C00;
  case 6:
    return 0x2400;
  case 7:
  case 8:
  case 9:
  case 10:
  case 11:
  case 12:
    return 0x4800;
  default:
    return 0xFFFF;
  }
}

// The size tells omf_close_carrier where a record must not be cut and release_fields which fields
// an overwrite touches.
uint32_t field_size(uint8_t type) {
  switch (type) {
  case 4:
    return 4;
  case 5:
    return 6;
  default:
    return type >= 7 ? 2 : 4;
  }
}

} // namespace omf

namespace {

[[noreturn]] void inconsistent() { msg_fatal(msg_get(), 17); }

// Passed through the untyped owner pointer to segment_header; it lives on the caller's stack and
// is needed just during the closing call.
struct SegmentOwner {
  int32_t section;
  bool iterated;
};

// The first byte is the record type, which omf_close_carrier takes off again before it builds the
// body.
std::vector<uint8_t> segment_header(OmfWriter::State &, const void *owner, bool, uint32_t offset) {
  const auto *o = static_cast<const SegmentOwner *>(owner);
  std::vector<uint8_t> h = {uint8_t(o->iterated ? 0xA3 : 0xA1)};
  omf::put_index(h, static_cast<uint32_t>(o->section));
  omf::put32(h, offset);
  return h;
}

OmfSection &section_at(OmfWriter::State &s, int32_t section) {
  if (section < 0 || static_cast<size_t>(section) >= s.sections.size())
    inconsistent();
  return s.sections[static_cast<size_t>(section)];
}

// Bytes still in the section's OutBuffer are not seen here, so callers settle the section first.
// An empty carrier writes no record, and a state of 3 is not lowered.
void close_segment_record(OmfWriter::State &s, int32_t section) {
  OmfSection &sec = section_at(s, section);
  if (sec.open.data.empty())
    return;
  SegmentOwner owner{section, false};
  omf_close_carrier(s, sec.open, &owner, segment_header, omf_temp_sink);
  sec.state = std::max<uint8_t>(sec.state, 2);
}

// The handle points to a pair in buffer_links, which must stay at its address for as long as the
// buffer can be flushed.
int64_t buffer_to_section(intptr_t handle, const uint8_t *data, int64_t count) {
  auto *link = reinterpret_cast<std::pair<OmfWriter::State *, int32_t> *>(handle);
  OmfSection &sec = section_at(*link->first, link->second);
  sec.open.data.insert(sec.open.data.end(), data, data + count);
  return count;
}

// Moves bytes written straight into the section's buffer into its record.
void settle(OmfSection &sec) {
  if (sec.buffer != nullptr && sec.buffer->fill != sec.buffer->data)
    outbuf_flush(sec.buffer);
}

uint32_t buffered(const OmfSection &sec) {
  return sec.buffer != nullptr ? static_cast<uint32_t>(sec.buffer->fill - sec.buffer->data) : 0;
}

// Little-endian addition that wraps at the field's width, so 0xFFFF plus 2 in two bytes gives 1.
// release_fields depends on the wrap to subtract. A field that reaches past the bytes is fatal.
void add_into(std::vector<uint8_t> &bytes, size_t at, uint32_t width, uint32_t value) {
  if (at + width > bytes.size())
    inconsistent();
  uint32_t old = 0;
  for (uint32_t i = 0; i < width; ++i)
    old |= uint32_t(bytes[at + i]) << (8 * i);
  uint32_t sum = old + value;
  for (uint32_t i = 0; i < width; ++i)
    bytes[at + i] = uint8_t(sum >> (8 * i));
}

// A record of an iterated block must stay whole.
std::vector<uint8_t> iterated_block(uint32_t unit_size, uint32_t count, const uint8_t *data,
                                    uint32_t &first_content) {
  std::vector<uint8_t> b;
  omf::put32(b, count);
  if (unit_size <= 255) {
    omf::put16(b, 0);
    omf::put8(b, unit_size);
    first_content = static_cast<uint32_t>(b.size());
    b.insert(b.end(), data, data + unit_size);
    return b;
  }
  // Rounds up to the number of nested blocks: a unit of 300 bytes needs 2, of 255 and 45 bytes.
  // The first content byte is then at 13, against 7 for a short unit.
  omf::put16(b, (unit_size + 254) / 255);
  first_content = 0;
  for (uint32_t at = 0; at < unit_size; at += 255) {
    uint32_t n = std::min<uint32_t>(255, unit_size - at);
    omf::put32(b, 1);
    omf::put16(b, 0);
    omf::put8(b, n);
    // Zero can mean "not set yet", because content comes after the counts and cannot start at 0.
    if (first_content == 0)
      first_content = static_cast<uint32_t>(b.size());
    b.insert(b.end(), data + at, data + at + n);
  }
  return b;
}

} // namespace

uint64_t omf_temp_sink(OmfWriter::State &s, const void *, const std::vector<uint8_t> &record) {
  // Read before the record is emitted, so it is the position of the record's first byte.
  uint64_t start = s.temp_size;
  s.emit(record);
  return start;
}

// Writes the carrier's bytes as one or more records, each followed by the fixups that fall into
// it, then leaves the carrier empty at the offset behind them. The spans stay, since later patches
// need them. An empty carrier produces nothing.
void omf_close_carrier(OmfWriter::State &s, OmfCarrier &c, const void *owner, OmfHeaderFn header,
                       OmfSinkFn sink) {
  // References need not arrive in address order, but the cutting below walks them once from front
  // to back.
  std::stable_sort(c.fixups.begin(), c.fixups.end(),
                   [](const OmfFixup &a, const OmfFixup &b) { return a.at < b.at; });
  size_t pos = 0;
  bool first = true;
  size_t next_fixup = 0;
  while (pos < c.data.size()) {
    std::vector<uint8_t> head = header(s, owner, first, c.offset + static_cast<uint32_t>(pos));
    // head.size() already counts the type byte; the 3 are the two length bytes and the checksum.
    size_t room = omf::RECORD_LIMIT - head.size() - 3;
    size_t end = c.iterated ? c.data.size() : std::min(c.data.size(), pos + room);
    if (end - pos > room)
      inconsistent();
    // Never cut inside a fixed-up field; keep the FIXUPP within its limit.
    size_t fix_bytes = 0;
    size_t last_fixup = next_fixup;
    for (size_t i = next_fixup; i < c.fixups.size() && c.fixups[i].at < end; ++i) {
      const OmfFixup &f = c.fixups[i];
      size_t need = 2 + f.rest.size();
      // The cut moves back to the start of the field that does not fit. If a record would end at
      // 1016 and a 4-byte field starts at 1014, the record ends at 1014 and the field opens the
      // next one.
      if (f.at + f.size > end || fix_bytes + need > omf::RECORD_LIMIT - 4) {
        end = f.at;
        break;
      }
      fix_bytes += need;
      last_fixup = i + 1;
    }
    // A field that cannot fit even at the start of a record would leave no progress and repeat the
    // loop for good.
    if (end <= pos)
      inconsistent();
    std::vector<uint8_t> body(head.begin() + 1, head.end());
    body.insert(body.end(), c.data.begin() + static_cast<ptrdiff_t>(pos),
                c.data.begin() + static_cast<ptrdiff_t>(end));
    uint64_t start = sink(s, owner, omf::record(head[0], body));
    // An iterated block gets no span, because an offset in its unfolded data has no single place
    // in the record. The data of other records starts after the type, two length bytes and the
    // rest of the header: with a 6-byte head that is start + 8.
    if (!c.iterated)
      c.spans.push_back({c.offset + static_cast<uint32_t>(pos), static_cast<uint32_t>(end - pos),
                         start + 2 + head.size()});
    if (last_fixup > next_fixup) {
      std::vector<uint8_t> fx;
      for (size_t i = next_fixup; i < last_fixup; ++i) {
        const OmfFixup &f = c.fixups[i];
        // The offset is relative to this record, not to the carrier, hence the subtraction of pos.
        uint16_t locat = uint16_t(0x8000 | f.locat_bits | (f.at - pos));
        fx.push_back(uint8_t(locat >> 8));
        fx.push_back(uint8_t(locat));
        fx.insert(fx.end(), f.rest.begin(), f.rest.end());
      }
      // A FIXUPP applies to the data record before it, so it has to follow at once.
      sink(s, owner, omf::record(0x9D, fx));
    }
    next_fixup = last_fixup;
    pos = end;
    first = false;
  }
  // The next bytes continue where these ended. Callers that wrote an iterated block set the offset
  // themselves.
  c.offset += static_cast<uint32_t>(c.data.size());
  c.data.clear();
  c.fixups.clear();
}

// The index alone is not trusted: the entry must point back to the same symbol, otherwise the
// answer is null as for a symbol without an entry.
OmfSymbolEntry *omf_entry(OmfWriter::State &s, const IlSymbol *symbol) {
  if (symbol == nullptr || symbol->writer_index == 0 || symbol->writer_index >= s.symbols.size())
    return nullptr;
  OmfSymbolEntry &e = s.symbols[symbol->writer_index];
  return e.symbol == symbol ? &e : nullptr;
}

// Tells which value omf_reference adds to the field by itself, under the same conditions as its
// hold_offset. It is 0 for externals, for types outside 1 to 6 and for targets without a place,
// whose offset comes later through a patch.
int32_t OmfWriter::fieldAddend(uint8_t type, const IlSymbol *target) {
  const OmfSymbolEntry *e = omf_entry(*s_, target);
  if (target == nullptr || (e != nullptr && e->external != 0) || type < 1 || type > 6 ||
      target->storage_class == 6 || target->storage_class == 11 || !(target->flags & SYM_PLACED))
    return 0;
  return target->offset;
}

// Adds one fixup to the carrier at a place counted from the start of its open data. The field's
// bytes must already be there when the target is in this module and placed, because its offset is
// added to what they hold.
void omf_reference(OmfWriter::State &s, int32_t section, OmfCarrier &c, uint32_t at, uint8_t type,
                   IlSymbol *target, std::vector<OmfPatch> &patches) {
  uint16_t bits = omf::location_bits(type);
  if (bits == 0xFFFF)
    inconsistent();
  const OmfSymbolEntry *e = omf_entry(s, target);
  uint32_t external = e != nullptr ? e->external : 0;
  int32_t target_section = 0;
  // A target in this module: the linker adds its segment's (or its
  // procedure record's) place to the field, so the field holds the target's
  // offset there.
  uint32_t held = 0;
  auto hold_offset = [&] {
    if (type < 1 || type > 6)
      return;
    if (target->flags & SYM_PLACED) {
      held = static_cast<uint32_t>(target->offset);
      // Type 4 has a 2-byte offset part, the other types here a 4-byte one. An unplaced target
      // leaves a patch of the same width, which also adds to the field.
      add_into(c.data, at, type == 4 ? 2 : 4, held);
    } else
      patches.push_back({uint8_t(type == 4 ? 2 : 4), c.offset + at, target, 0});
  };
  // A label of a procedure with a record of its own: reached through the
  // procedure.
  if (target != nullptr && external == 0 && target->segment == 0 && target->parent != nullptr &&
      (target->storage_class == 92 || target->storage_class == 8)) {
    const OmfSymbolEntry *owner = omf_entry(s, target->parent);
    if (owner == nullptr || owner->external == 0)
      inconsistent();
    hold_offset();
    // Setting the external index skips the section lookup below, which would reject the label's
    // segment 0.
    external = owner->external;
  }
  if (target != nullptr && external == 0) {
    if (target->storage_class == 6 || target->storage_class == 11)
      inconsistent(); // an external without its declaration
    target_section = target->segment;
    if (target_section < 1 || static_cast<size_t>(target_section) >= s.sections.size())
      inconsistent();
    hold_offset();
  }
  // The added offset and its width are kept in the fixup, so that release_fields can take the
  // offset out again.
  OmfFixup f{at, omf::field_size(type), bits, {}, held, uint8_t(type == 4 ? 2 : 4)};
  uint8_t frame = type == 4 ? (external != 0 ? 0x20 : 0x80) : 0x90;
  std::vector<uint8_t> &r = f.rest;
  if (target == nullptr) {
    // Without a target just these types have a meaning; types 3 and 8 refer to the section that
    // holds the field.
    switch (type) {
    case 2:
    case 9:
    case 11:
      r.push_back(uint8_t(frame | 0x04 | 0x08));
      break;
    case 7:
      r.push_back(uint8_t(frame | 0x04 | 0x0B));
      break;
    case 3:
    case 8:
      r.push_back(uint8_t(frame | 0x04));
      omf::put_index(r, static_cast<uint32_t>(section));
      break;
    default:
      inconsistent();
    }
  } else if (external != 0) {
    r.push_back(uint8_t(frame | 0x04 | 0x02));
    // With this frame the external is named twice, once for the frame and once for the target.
    // External 5 gives 0x26 5 5 for type 4 and 0x96 5 for type 1.
    if (frame == 0x20)
      omf::put_index(r, external);
    omf::put_index(r, external);
  } else if (target_section <= 4) {
    // Sections 1 to 4 fit into the low two bits as 0 to 3 and need no index. For type 1, section 3
    // gives the single byte 0x9E, while section 7 gives 0x94 and then the index 7.
    r.push_back(uint8_t(frame | 0x04 | 0x08 | (target_section - 1)));
  } else {
    r.push_back(uint8_t(frame | 0x04));
    omf::put_index(r, static_cast<uint32_t>(target_section));
  }
  c.fixups.push_back(std::move(f));
}

// Tries each patch in turn on the open data, then on written records. A patch stays in the list if
// its target has no place yet, or if its bytes were written and on_disk is false or no span covers
// them.
void omf_apply_patches(OmfWriter::State &s, std::vector<OmfPatch> &patches, OmfCarrier &c,
                       bool on_disk, std::vector<uint8_t> *stream) {
  std::vector<OmfPatch> left;
  for (const OmfPatch &p : patches) {
    if (p.target == nullptr || !(p.target->flags & SYM_PLACED)) {
      left.push_back(p);
      continue;
    }
    if (p.kind & 0x80)
      inconsistent(); // typed values are not written by this writer
    int32_t value = p.target->offset;
    // With this bit the addend is the number of a second symbol, and the value is the distance
    // between the two. Otherwise the addend is subtracted as it stands: a target at 0x120 with
    // addend 0x20 gives 0x100.
    if (p.kind & 0x40) {
      const IlSymbol *second = sym_of_number(static_cast<uint32_t>(p.addend));
      if (second == nullptr)
        inconsistent();
      value -= second->offset;
    } else {
      value -= p.addend;
    }
    uint8_t kind = p.kind & 0x3F;
    uint32_t width = kind == 0 ? 2 : kind == 1 ? 1 : kind == 2 ? 2 : kind == 4 ? 4 : 0;
    if (width == 0)
      continue; // kind 3 changes nothing
    auto patch = [&](uint8_t *field) {
      uint32_t old = 0;
      for (uint32_t i = 0; i < width; ++i)
        old |= uint32_t(field[i]) << (8 * i);
      // Kind 0 replaces the field, the other kinds add to it, so the latter must be applied
      // exactly once. That is why an applied patch is not put into the list of those left.
      uint32_t v = kind == 0 ? static_cast<uint32_t>(value) : old + static_cast<uint32_t>(value);
      for (uint32_t i = 0; i < width; ++i)
        field[i] = uint8_t(v >> (8 * i));
    };
    if (p.offset >= c.offset && p.offset + width <= c.offset + c.data.size()) {
      patch(c.data.data() + (p.offset - c.offset));
      continue;
    }
    const OmfSpan *span = nullptr;
    // The search runs to the end and keeps the last match, so where an offset was written twice
    // the newer bytes are patched. The whole field must lie in one span.
    for (const OmfSpan &sp : c.spans)
      if (p.offset >= sp.offset && p.offset + width <= sp.offset + sp.length)
        span = &sp;
    if (span == nullptr || !on_disk) {
      left.push_back(p);
      continue;
    }
    uint64_t at = span->position + (p.offset - span->offset);
    if (stream != nullptr) {
      patch(stream->data() + at);
      continue;
    }
    // The file position at which the bytes still pending in memory begin; from there on the patch
    // goes to memory and not to the file.
    uint64_t in_memory = s.temp_size - s.pending.size();
    if (at >= in_memory) {
      patch(s.pending.data() + (at - in_memory));
      continue;
    }
    uint8_t field[4];
    // pread and pwrite leave the file position alone, so records appended later still go to the
    // end.
    if (::pread(s.temp_fd, field, width, static_cast<off_t>(at)) != static_cast<ssize_t>(width))
      s.fail(14, s.temp_name);
    patch(field);
    if (::pwrite(s.temp_fd, field, width, static_cast<off_t>(at)) != static_cast<ssize_t>(width))
      s.fail(io_write_message(errno), s.temp_name);
  }
  patches = std::move(left);
}

// Segment data ------------------------------------------------------------------

void OmfWriter::openSectionBuffer(int32_t section, uint32_t initial_size, OutBuffer **buffer) {
  State &s = *s_;
  OmfSection &sec = section_at(s, section);
  // Section 3 holds no bytes and keeps a null buffer. For the others the first call makes the
  // buffer, and later calls hand out the same one whatever size they ask for.
  if (section != 3 && sec.buffer == nullptr) {
    s.buffer_links.emplace_back(&s, section);
    sec.buffer = outbuf_new(static_cast<int32_t>(initial_size + 2054), section <= 4 ? 31744 : 7168,
                            buffer_to_section, reinterpret_cast<intptr_t>(&s.buffer_links.back()));
  }
  if (sec.state == 0)
    sec.state = 1;
  if (buffer != nullptr)
    *buffer = sec.buffer;
}

OutBuffer *OmfWriter::sectionBuffer(int32_t section) { return section_at(*s_, section).buffer; }

// Counts all bytes up to the current end: the start of the open record, its data and what still
// waits in the buffer. A record at 0x100 with 40 bytes and 8 buffered gives 0x130.
uint32_t OmfWriter::sectionOffset(int32_t section) {
  if (section == 0)
    return procedureOffset();
  OmfSection &sec = section_at(*s_, section);
  return sec.open.offset + static_cast<uint32_t>(sec.open.data.size()) + buffered(sec);
}

void OmfWriter::setSectionOffset(int32_t section, uint32_t offset) {
  OmfSection &sec = section_at(*s_, section);
  settle(sec);
  if (offset == sectionOffset(section))
    return;
  // A record covers one unbroken run of offsets, so a jump in either direction ends it. The offset
  // is set afterwards, because closing moves it too.
  close_segment_record(*s_, section);
  sec.open.offset = offset;
}

// Finds the section by its buffer and moves the new bytes into the open record. The answer is true
// when that record was closed, which happens from 4096 bytes or 128 fixups on; an unknown or null
// buffer gives false.
bool OmfWriter::bytesWritten(uint8_t *position, OutBuffer *buffer) {
  State &s = *s_;
  for (size_t i = 0; i < s.sections.size(); ++i) {
    OmfSection &sec = s.sections[i];
    if (sec.buffer != buffer || buffer == nullptr || buffer->fill < position)
      continue;
    settle(sec);
    if (sec.open.data.size() < 4096 && sec.open.fixups.size() < 128)
      return false;
    close_segment_record(s, static_cast<int32_t>(i));
    return true;
  }
  return false;
}

namespace {

// Bytes written over a fixed-up field of the open record take the place of
// the address: its fixup goes, and what is left of the field holds the
// addend as it was given.
void release_fields(OmfSection &sec, uint32_t from, uint64_t to) {
  std::vector<OmfFixup> &fixups = sec.open.fixups;
  for (auto f = fixups.begin(); f != fixups.end();) {
    // Both ranges exclude their ends: a 4-byte field at 8 is left alone by bytes written from 12
    // on.
    if (f->at >= to || f->at + f->size <= from) {
      ++f;
      continue;
    }
    uint32_t place = sec.open.offset + f->at;
    auto patch = std::find_if(sec.patches.begin(), sec.patches.end(),
                              [&](const OmfPatch &p) { return p.offset == place; });
    // A patch left behind would later add the old target's offset to the new bytes.
    if (patch != sec.patches.end())
      sec.patches.erase(patch);
    // Adding the negated value takes the offset out again, byte by byte of the part the new data
    // leaves in place.
    if (f->held != 0)
      add_into(sec.open.data, f->at, f->held_width, 0u - f->held);
    f = fixups.erase(f);
  }
}

} // namespace

// Places repeated data at a given offset, as an iterated block if that pays and as plain bytes
// otherwise. Plain data may overwrite what is still in the open record; other offsets start a new
// one. Calls before the writer has begun are ignored.
void OmfWriter::emitDataAt(int32_t section, uint32_t offset, uint32_t unit_size, uint32_t repeat,
                           const uint8_t *data, uint8_t fixup_type, IlSymbol *target) {
  State &s = *s_;
  if (!s.begun)
    return;
  if (section == 0) {
    if (s.current_entry == 0)
      inconsistent();
    emitSymbolData(s.current_entry, offset, unit_size, repeat, data, fixup_type, target);
    return;
  }
  OmfSection &sec = section_at(s, section);
  if (sec.state == 3)
    sec.state = 2; // data after the finish goes into new records, never lost
  uint32_t count = repeat == 0 ? 1 : repeat;
  // Computed in 64 bits, so a product that would wrap in 32 is caught by the check.
  uint64_t end = uint64_t(offset) + uint64_t(unit_size) * count;
  if (end > 0xFFFFFFFFu)
    inconsistent();
  if (section == 3) { // uninitialised data holds no bytes
    for (uint64_t i = 0; i < uint64_t(unit_size) * count; ++i)
      if (data[i % unit_size] != 0)
        inconsistent();
    // Section 3 just keeps its highest end, and nonzero bytes for it are fatal.
    sec.reserved = std::max(sec.reserved, static_cast<uint32_t>(end));
    return;
  }
  // Buffered bytes must be in the record first, since they may be the ones this data overwrites or
  // follows.
  settle(sec);
  uint32_t current = sectionOffset(section);
  // Such a target would leave a patch, and a patch cannot find its field in an iterated block,
  // which has no span. The data is written out in full instead.
  bool needs_patch = fixup_type != 0 && target != nullptr && omf_entry(s, target) == nullptr &&
                     !(target->flags & SYM_PLACED);
  uint32_t first_content = 0;
  std::vector<uint8_t> block;
  // The repeats after the first must take more than 16 bytes: a 4-byte unit stays plain 5 times
  // over and is packed from 6 on.
  bool iterated =
      count > 1 && unit_size <= 1000 && uint64_t(unit_size) * (count - 1) > 16 && !needs_patch;
  if (iterated) {
    block = iterated_block(unit_size, count, data, first_content);
    iterated = block.size() + 9 + 1 <= omf::RECORD_LIMIT; // one whole block per record
  }
  // With an open record from 0x100 to 0x120, plain data at 0x110 overwrites in place and data at
  // 0x120 is appended. Offsets 0xF0 or 0x130 start a new record, as does an iterated block at
  // 0x110.
  if (offset > current || (offset < current && (offset < sec.open.offset || iterated)))
    setSectionOffset(section, offset);
  if (iterated) {
    // The open record goes out first, so that records follow in the order in which the data was
    // given. The block then uses a carrier of its own and cannot mix with plain bytes.
    close_segment_record(s, section);
    OmfCarrier c;
    c.offset = offset;
    c.iterated = true;
    c.data = std::move(block);
    if (fixup_type != 0)
      omf_reference(s, section, c, first_content, fixup_type, target, sec.patches);
    SegmentOwner owner{section, true};
    omf_close_carrier(s, c, &owner, segment_header, omf_temp_sink);
    sec.state = std::max<uint8_t>(sec.state, 2);
    // The section continues behind the unfolded data, not behind the shorter encoded block.
    sec.open.offset = static_cast<uint32_t>(end);
  } else {
    uint32_t at = offset - sec.open.offset;
    for (uint32_t i = 0; i < count; ++i) {
      // Cut just when appending: an overwrite in the middle must stay with the bytes and fixups it
      // replaces.
      if (at == sec.open.data.size() &&
          (sec.open.data.size() >= 4096 || sec.open.fixups.size() >= 128)) {
        close_segment_record(s, section);
        at = 0;
      }
      std::vector<uint8_t> &d = sec.open.data;
      // Has to come before the copy, as it subtracts the old offset from the old bytes.
      if (at < d.size())
        release_fields(sec, at, at + unit_size);
      if (at + unit_size > d.size())
        d.resize(at + unit_size);
      std::memcpy(d.data() + at, data, unit_size);
      if (fixup_type != 0)
        omf_reference(s, section, sec.open, at, fixup_type, target, sec.patches);
      at += unit_size;
    }
  }
  if (sec.state == 0)
    sec.state = 1;
  sec.reserved = std::max(sec.reserved, static_cast<uint32_t>(end));
}

void OmfWriter::emitReference(int32_t section, uint8_t *position, uint8_t fixup_type,
                              IlSymbol *target) {
  State &s = *s_;
  if (section == 0) {
    omf_own_reference(s, position, fixup_type, target);
    return;
  }
  OmfSection &sec = section_at(s, section);
  if (sec.buffer == nullptr || position < sec.buffer->data || position > sec.buffer->fill)
    inconsistent();
  // Taken while position still points into the buffer; the flush below moves the bytes into the
  // record that omf_reference changes. With 64 bytes in the record and a position 10 bytes in, the
  // field is at 74.
  uint32_t at = static_cast<uint32_t>(sec.open.data.size() + (position - sec.buffer->data));
  settle(sec);
  omf_reference(s, section, sec.open, at, fixup_type, target, sec.patches);
}

// Storage classes 4 and 5 go to section 0 if the holder has a record of its own, which requires
// the holder to be the current entry. Other holders with their own record get no fixup here, and
// the rest use their segment.
void OmfWriter::emitSymbolFixup(IlSymbol *holder, uint8_t *position, uint8_t fixup_type,
                                IlSymbol *target) {
  bool own = omf_entry(*s_, holder) != nullptr && omf_entry(*s_, holder)->has_record;
  if (holder->storage_class == 4 || holder->storage_class == 5)
    emitReference(own ? 0 : holder->segment, position, fixup_type, target);
  else if (!own)
    emitReference(holder->segment, position, fixup_type, target);
}

void OmfWriter::addPatch(int32_t section, uint32_t position, uint8_t kind, IlSymbol *target,
                         int32_t addend) {
  // Symbols of these classes are external, so there is no offset in this module to fill in.
  if (target != nullptr && (target->storage_class == 6 || target->storage_class == 11))
    return;
  if (section == 0) {
    // The position counts from the start of the symbol here and from the start of the section
    // below; neither is a place in a buffer.
    omf_own_patch(*s_, {kind, position, target, addend});
    return;
  }
  section_at(*s_, section).patches.push_back({kind, position, target, addend});
}

void OmfWriter::addSymbolPatch(IlSymbol *holder, uint32_t position, uint8_t kind, IlSymbol *target,
                               int32_t addend) {
  bool own = omf_entry(*s_, holder) != nullptr && omf_entry(*s_, holder)->has_record;
  if (holder->storage_class == 4 || holder->storage_class == 5)
    addPatch(own ? 0 : holder->segment, position, kind, target, addend);
  else if (!own)
    addPatch(holder->segment, position, kind, target, addend);
}

void OmfWriter::flushSection(int32_t section, bool patch_on_disk, bool force) {
  State &s = *s_;
  if (section == 0) {
    omf_own_flush(s, patch_on_disk);
    return;
  }
  OmfSection &sec = section_at(s, section);
  if (sec.patches.empty() || (sec.used && !force))
    return;
  // Patches look in the record and the written spans, not in the OutBuffer, so waiting bytes are
  // moved first.
  settle(sec);
  omf_apply_patches(s, sec.patches, sec.open, patch_on_disk, nullptr);
}

// Brings a section to its end: waiting verbatim texts for section 4, then buffered bytes, patches
// and the last record. A second call does nothing unless emitDataAt has reopened the section.
void OmfWriter::finishSection(int32_t section) {
  State &s = *s_;
  if (section == 0) {
    omf_close_own_record(s);
    return;
  }
  OmfSection &sec = section_at(s, section);
  if (sec.state == 3)
    return;
  if (section == 4 && !s.verbatim.empty()) {
    // The texts go behind everything reserved in the section, even where no bytes were written up
    // to there.
    if (sec.reserved > sectionOffset(4))
      setSectionOffset(4, sec.reserved);
    for (uint32_t handle : s.verbatim) {
      const std::string &text = s.names[handle].text;
      emitDataAt(4, sectionOffset(4), static_cast<uint32_t>(text.size()), 1,
                 reinterpret_cast<const uint8_t *>(text.data()), 0, nullptr);
    }
    s.verbatim.clear();
  }
  settle(sec);
  // Patched before the record is closed, while its fields can still be changed in memory. Patches
  // whose targets have no place by now are dropped.
  flushSection(section, true, true);
  sec.patches.clear();
  close_segment_record(s, section);
  if (sec.buffer != nullptr) {
    outbuf_free(sec.buffer);
    // Cleared so that settle and sectionOffset no longer look at the freed buffer.
    sec.buffer = nullptr;
  }
  sec.state = 3;
}

void OmfWriter::finishAllSections(bool include_section0) {
  for (size_t i = include_section0 ? 0 : 1; i < s_->sections.size(); ++i)
    if (s_->sections[i].state < 3)
      finishSection(static_cast<int32_t>(i));
}

void OmfWriter::finishDataSections() {
  State &s = *s_;
  for (size_t i = 1; i < s.sections.size(); ++i) {
    OmfSection &sec = s.sections[i];
    // The rfind from position 0 is a prefix test, so a class such as DATA32 also counts. Sections
    // with waiting patches stay open, because finishing would drop those that cannot be applied
    // yet.
    if (sec.state < 3 && s.names[sec.class_name].text.rfind("DATA", 0) == 0 && sec.patches.empty())
      finishSection(static_cast<int32_t>(i));
  }
}
