// OMF COMDAT records of procedures with code of their own and of communal
// variables with initial data; section 0 carries the record being filled.
#include "driver/containers.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "omf_state.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <cstring>

namespace {

// Collects the bytes of symbols that have a COMDAT of their own, one current entry at a time.
// Procedure bytes come through a shared OutBuffer whose flush appends to the current entry;
// communal data comes through emitSymbolData. Closing an entry hands its carrier to
// omf_close_carrier with comdat_header, which sends procedures to the temporary file and communals
// to a byte vector in the entry. omf_write_communal_records later fills in the name indices there
// and copies the records out. The current entry must be closed before another takes its place,
// since the buffer's flush looks up whichever entry is current.
[[noreturn]] void inconsistent() { msg_fatal(msg_get(), 17); }

bool is_procedure(const OmfSymbolEntry &e) { return e.kind == 4 || e.kind == 5; }

// Alignment 8 shares the code of 16, the next larger one that has a code. Any alignment not
// listed, 0 included, is fatal.
uint8_t align_code(uint32_t alignment) {
  switch (alignment) {
  case 1:
    return 1;
  case 2:
    return 2;
  case 4:
    return 5;
  case 8:
  case 16:
    return 3;
  case 32:
    return 7;
  default:
    inconsistent();
  }
}

std::vector<uint8_t> comdat_header(OmfWriter::State &s, const void *owner, bool first,
                                   uint32_t offset) {
  auto *e = const_cast<OmfSymbolEntry *>(static_cast<const OmfSymbolEntry *>(owner));
  const IlSymbol *sym = e->symbol;
  // An entry opens once: fresh is cleared below, so later pieces of the same carrier and later
  // carriers of the same entry get the continuation bit 0x01.
  bool opening = first && e->fresh;
  uint8_t flags;
  uint8_t attributes;
  if (is_procedure(*e)) {
    if (opening)
      flags = uint8_t((e->kind == 5 ? 0x04 : 0x00) | (e->resumed ? 0x01 : 0x00));
    else
      flags = sym->storage_class == 12 ? 0x05 : 0x01;
    attributes = sym->storage_class == 14 ? 0x50 : 0x00;
  } else {
    flags = opening ? 0x00 : 0x01;
    if (e->open.iterated)
      flags |= 0x02;
    uint8_t lang = backend_options.source_language;
    attributes = lang == 1 || lang == 2 ? 0x50 : 0x20;
  }
  if (sym->segment == 4)
    attributes |= 0x04;
  std::vector<uint8_t> h = {0xC3, flags, attributes, align_code(sym->alignment)};
  omf::put32(h, offset);
  if (is_procedure(*e))
    omf::put_index(h, 0);
  else
    h.insert(h.end(), {0x80, 0x00}); // the type index, set when written out
  // Group and segment index are left out for segment 4, whose attributes have a nonzero low half.
  // omf_write_communal_records relies on that same low half to find the name index, so the two
  // must change together.
  if (sym->segment != 4) {
    omf::put_index(h, sym->segment == 2 && !s.dgroup_suppressed ? 2 : 0);
    omf::put_index(h, static_cast<uint32_t>(std::max<int16_t>(sym->segment, 0)));
  }
  // Procedures get their final name index at once, which is why procedureBuffer fixes name_base
  // before any of their records is built. Kind 4 uses the first base, kind 5 the second.
  if (is_procedure(*e))
    omf::put_index(h, e->name_index + s.name_base[e->kind - 4]);
  else
    h.insert(h.end(), {0x80, 0x00}); // the name index, set when written out
  e->fresh = false;
  return h;
}

// The position returned counts from the start of e->records, and the spans made from it are
// resolved against that vector when patches are applied.
uint64_t communal_sink(OmfWriter::State &, const void *owner, const std::vector<uint8_t> &record) {
  auto *e = const_cast<OmfSymbolEntry *>(static_cast<const OmfSymbolEntry *>(owner));
  uint64_t start = e->records.size();
  e->records.insert(e->records.end(), record.begin(), record.end());
  return start;
}

OmfSymbolEntry &current(OmfWriter::State &s) {
  if (s.current_entry == 0 || s.current_entry >= s.symbols.size())
    inconsistent();
  return s.symbols[s.current_entry];
}

// Flush callback of the procedure buffer. The handle carries the writer state, not the procedure,
// so the bytes go to the entry that is current at the time of the flush.
int64_t buffer_to_procedure(intptr_t handle, const uint8_t *data, int64_t count) {
  auto &s = *reinterpret_cast<OmfWriter::State *>(handle);
  OmfSymbolEntry &e = current(s);
  e.open.data.insert(e.open.data.end(), data, data + count);
  return count;
}

void settle_procedure(OmfWriter::State &s) {
  OutBuffer *b = s.procedure_buffer;
  if (b != nullptr && b->fill != b->data)
    outbuf_flush(b);
}

void close_entry(OmfWriter::State &s, OmfSymbolEntry &e) {
  if (is_procedure(e)) {
    settle_procedure(s);
    omf_close_carrier(s, e.open, &e, comdat_header, omf_temp_sink);
  } else {
    omf_close_carrier(s, e.open, &e, comdat_header, communal_sink);
  }
  // The flag describes the one block just written; plain data that follows must be free to be cut
  // again.
  e.open.iterated = false;
}

// The code-1 procedures count before the code-3 names in the name indices.
uint32_t code1_procedures(const OmfWriter::State &s) {
  uint32_t n = 0;
  for (const OmfSymbolEntry &e : s.symbols)
    n += e.kind == 4;
  return n;
}

} // namespace

void omf_close_own_record(OmfWriter::State &s) {
  if (s.current_entry != 0)
    close_entry(s, current(s));
}

void omf_own_reference(OmfWriter::State &s, uint8_t *position, uint8_t type, IlSymbol *target) {
  OmfSymbolEntry &e = current(s);
  OutBuffer *b = s.procedure_buffer;
  uint32_t at;
  if (is_procedure(e) && b != nullptr && position >= b->data && position <= b->fill) {
    // Worked out before the flush, while position still points into the buffer. With 100 bytes
    // already in the record and a position 20 bytes into the buffer, the field is at 120.
    at = static_cast<uint32_t>(e.open.data.size() + (position - b->data));
    settle_procedure(s);
  } else {
    inconsistent();
  }
  omf_reference(s, 0, e.open, at, type, target, e.patches);
}

void omf_own_patch(OmfWriter::State &s, const OmfPatch &patch) {
  current(s).patches.push_back(patch);
}

void omf_own_flush(OmfWriter::State &s, bool on_disk) {
  if (s.current_entry == 0)
    return;
  OmfSymbolEntry &e = current(s);
  if (is_procedure(e))
    settle_procedure(s);
  // Communal records live in memory, so their patches go to that vector; a null stream sends those
  // of a procedure to the temporary file.
  omf_apply_patches(s, e.patches, e.open, on_disk, is_procedure(e) ? nullptr : &e.records);
}

OutBuffer *OmfWriter::procedureBuffer(IlSymbol *procedure) {
  State &s = *s_;
  OmfSymbolEntry *e = omf_entry(s, procedure);
  if (e == nullptr || !is_procedure(*e))
    inconsistent();
  if (!s.procedure_records) {
    s.procedure_records = true;
    omf_close_own_record(s);
    s.procedure_buffer =
        outbuf_new(2080, 7168, buffer_to_procedure, reinterpret_cast<intptr_t>(&s));
    // Both bases are computed once, at the first procedure, from the names, sections and kind 4
    // symbols present then. With 10 names, a section vector of 6 and 3 kind 4 symbols they are 15
    // and 18.
    s.name_base[0] = static_cast<uint32_t>(s.lnames.size() + s.sections.size() - 1);
    s.name_base[1] = s.name_base[0] + code1_procedures(s);
  } else {
    omf_close_own_record(s);
  }
  s.current_entry = procedure->writer_index;
  // A nonzero offset means that earlier bytes of this procedure were already closed into records,
  // so its next record has to open as a continuation.
  e->resumed = e->open.offset != 0;
  e->fresh = true;
  if (!e->has_record) {
    e->has_record = true;
    e->external = ++s.external_count;
  }
  return s.procedure_buffer;
}

uint32_t OmfWriter::procedureOffset() {
  State &s = *s_;
  if (s.current_entry == 0)
    return 0;
  const OmfSymbolEntry &e = current(s);
  uint32_t held = 0;
  if (is_procedure(e) && s.procedure_buffer != nullptr)
    held = static_cast<uint32_t>(s.procedure_buffer->fill - s.procedure_buffer->data);
  return e.open.offset + static_cast<uint32_t>(e.open.data.size()) + held;
}

void OmfWriter::emitSymbolData(uint32_t object_index, uint32_t offset, uint32_t unit_size,
                               uint32_t repeat, const uint8_t *data, uint8_t fixup_type,
                               IlSymbol *target) {
  State &s = *s_;
  if (!s.begun)
    return;
  if (object_index == 0 || object_index >= s.symbols.size() || unit_size == 0)
    inconsistent();
  uint32_t count = repeat == 0 ? 1 : repeat;
  bool other = s.current_entry != 0 && s.current_entry != object_index;
  uint64_t spread = uint64_t(count - 1) * unit_size;
  // Repeats are packed when the bytes saved pass a threshold, which is lower if a record must be
  // closed for the change of symbol anyway. A 4-byte unit repeated 7 times spreads over 24 and
  // stays plain within the same symbol; 8 times gives 28 and is packed.
  bool iterated = count > 1 && spread > (other ? 7u : 24u);
  if (other || iterated)
    omf_close_own_record(s);
  s.current_entry = object_index;
  OmfSymbolEntry &e = s.symbols[object_index];
  if (!e.has_record) {
    e.has_record = true;
    e.fresh = true;
    e.open.offset = 0;
  }
  if (iterated) {
    std::vector<uint8_t> b;
    std::vector<uint32_t> pieces; // where each piece's bytes start
    omf::put32(b, count);
    if (unit_size < 256) {
      omf::put16(b, 0);
      omf::put8(b, unit_size);
      pieces.push_back(static_cast<uint32_t>(b.size()));
      b.insert(b.end(), data, data + unit_size);
    } else {
      // A content length is one byte, so a longer unit becomes nested blocks of at most 255 bytes,
      // each repeated once. A unit of 600 bytes gives 3 pieces of 255, 255 and 90 bytes, starting
      // at 13, 275 and 537.
      omf::put16(b, (unit_size + 254) / 255);
      for (uint32_t at = 0; at < unit_size; at += 255) {
        uint32_t n = std::min<uint32_t>(255, unit_size - at);
        omf::put32(b, 1);
        omf::put16(b, 0);
        omf::put8(b, n);
        pieces.push_back(static_cast<uint32_t>(b.size()));
        b.insert(b.end(), data + at, data + at + n);
      }
    }
    // An iterated block is never cut: one that cannot fit a record is
    // written as plain data.
    iterated = b.size() + 24 <= omf::RECORD_LIMIT;
    if (iterated) {
      e.open.offset = offset;
      e.open.data = std::move(b);
      e.open.iterated = true;
      if (fixup_type != 0)
        for (uint32_t at : pieces)
          omf_reference(s, 0, e.open, at, fixup_type, target, e.patches);
      close_entry(s, e);
      // Closing advanced the offset by the size of the encoded block, not of the data it unfolds
      // to. For 4 bytes repeated 8 times at offset 0 the block is 11 bytes long, but the next data
      // belongs at 32.
      e.open.offset = static_cast<uint32_t>(offset + uint64_t(unit_size) * count);
      return;
    }
  }
  uint32_t end = e.open.offset + static_cast<uint32_t>(e.open.data.size());
  // Data that starts inside the open record overwrites it, and data at its end extends it; a start
  // before it or beyond a gap needs a new record.
  if (offset != end && (offset < e.open.offset || offset > end)) {
    close_entry(s, e);
    e.open.offset = offset;
  }
  uint32_t at = offset - e.open.offset;
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t piece = 0; piece < unit_size; piece += 1007) {
      uint32_t n = std::min<uint32_t>(1007, unit_size - piece);
      if (at == e.open.data.size() && e.open.data.size() >= 4096) {
        close_entry(s, e);
        // Closing moved open.offset past the written bytes, so the same place in the symbol is now
        // the start of an empty record.
        at = 0;
      }
      std::vector<uint8_t> &d = e.open.data;
      if (at + n > d.size())
        d.resize(at + n);
      std::memcpy(d.data() + at, data + piece, n);
      if (fixup_type != 0)
        omf_reference(s, 0, e.open, at, fixup_type, target, e.patches);
      at += n;
    }
  }
}

void omf_write_communal_records(OmfWriter::State &s, std::vector<uint8_t> &out) {
  for (OmfSymbolEntry &e : s.symbols) {
    if (e.kind != 3 || !e.has_record)
      continue;
    close_entry(s, e);
    omf_apply_patches(s, e.patches, e.open, true, &e.records);
    e.patches.clear();
    // The name and type placeholders of each COMDAT take their values.
    for (size_t at = 0; at + 3 <= e.records.size();) {
      uint8_t type = e.records[at];
      size_t length = e.records[at + 1] | size_t(e.records[at + 2]) << 8;
      if (type == 0xC3) {
        // The record is walked field by field to the name index: 3 bytes of type and length, 3 of
        // flags, 4 of offset, 2 of type index, then the group and segment indices if present. For
        // segment 2 the name index is at byte 14.
        size_t p = at + 3 + 3 + 4; // flags, attributes, align, offset
        // type index: 0x80 0x00 stands for type 0 in the two-byte form
        uint8_t attributes = e.records[at + 4];
        p += 2;
        if ((attributes & 0x0F) == 0)
          p += 1 + omf::index_size(static_cast<uint32_t>(std::max<int16_t>(e.symbol->segment, 0)));
        // The placeholder already had the two-byte form, so the record keeps its length. Index 300
        // becomes 0x81 0x2C.
        e.records[p] = uint8_t(0x80 | (e.name_index >> 8));
        e.records[p + 1] = uint8_t(e.name_index);
      }
      at += 3 + length;
    }
    out.insert(out.end(), e.records.begin(), e.records.end());
    e.records.clear();
  }
}
