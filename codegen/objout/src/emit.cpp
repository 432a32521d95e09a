// The emit phase: sizes, short jumps, padding, bytes, relocations, listing.
// Each procedure goes to its code segment, or to a section (a record) of its
// own; PL/I exception tables, the exception words of source language 8 and
// the 16-bit entry thunks are written with it.
#include "objout/emit.h"

#include "driver/containers.h"
#include "driver/messages.h"
#include "driver/options.h"
#include "driver/timer.h"
#include "objout/emit_lines.h"
#include "objout/encode.h"
#include "objout/listing.h"
#include "objout/object_writer.h"
#include "objout/omf_writer.h"
#include "select/insn.h"
#include "select/select.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Where each label of the procedure lies: its offset in the part of the
// procedure's code it belongs to (the procedure's section, or a piece of
// it). A label of another part than the one being laid out or encoded is
// reached through a relocation.
struct LabelPlace {
  int64_t offset;
  size_t part;
};
std::unordered_map<const IlSymbol *, LabelPlace> g_labels;
size_t g_part = 0;

int64_t label_offset(const IlSymbol *label) {
  auto it = g_labels.find(label);
  return it == g_labels.end() || it->second.part != g_part ? -1 : it->second.offset;
}

uint32_t alignment_before(const MachInsn *m) {
  if (m->op == I_LAB)
    return static_cast<uint32_t>(m->imm);
  if (m->op == I_PROC)
    return select_services().code_alignment();
  return 0;
}

bool multi_byte_padding(const MachInsn *m) {
  return m->op == I_LAB && backend_options.processor_model >= 2;
}

struct Layout {
  std::vector<MachInsn *> insns;
  std::vector<uint32_t> offsets; // after padding
  std::vector<uint8_t> padding;
  // Encoded lengths once placed: only a jump to a label changes length from one
  // placing to the next (its short mark), so only those are encoded again.
  std::vector<uint8_t> lengths;
  bool sized = false;
};

bool is_label_jump(const MachInsn *m) {
  return (m->op == I_JMP || (m->op >= I_JA && m->op <= I_JS)) && m->kind2 == K_LABEL;
}

// Offsets of every instruction from `base`, with the current short marks.
// The labels are those of the last placing: each placing names the same ones,
// so their entries are overwritten, not made again.
uint32_t place(Layout &l, uint32_t base) {
  uint32_t at = base;
  for (size_t i = 0; i < l.insns.size(); ++i) {
    MachInsn *m = l.insns[i];
    uint8_t pad[64];
    int n = encode_padding(at, alignment_before(m), multi_byte_padding(m), pad);
    at += static_cast<uint32_t>(n);
    l.padding[i] = static_cast<uint8_t>(n);
    l.offsets[i] = at;
    if (m->op == I_LAB || m->op == I_PLAB)
      g_labels[static_cast<const IlSymbol *>(m->ref1)] = {at, g_part};
    if (!l.sized || is_label_jump(m)) {
      EncodedInsn e;
      encode_insn(m, at, nullptr, e);
      l.lengths[i] = e.length;
    }
    m->est_size = l.lengths[i];
    at += l.lengths[i];
  }
  l.sized = true;
  return at;
}

bool fits_short(const Layout &l, size_t i) {
  const MachInsn *m = l.insns[i];
  int64_t to = label_offset(m->mem != nullptr ? m->mem->sym : nullptr);
  if (to < 0)
    return false;
  // Backward: the label less than 128 bytes before the end of the short
  // form; forward: less than 128 bytes after it.
  int64_t rel = to - (int64_t(l.offsets[i]) + 2);
  return rel > -128 && rel < 128;
}

void lay_out(Layout &l, uint32_t base) {
  l.lengths.resize(l.insns.size());
  l.sized = false;
  for (MachInsn *m : l.insns)
    if (is_label_jump(m))
      m->flags_b &= ~MB_SHORT;
  place(l, base);
  for (int round = 0; round < 32; ++round) {
    bool changed = false;
    for (size_t i = 0; i < l.insns.size(); ++i) {
      MachInsn *m = l.insns[i];
      if (!is_label_jump(m))
        continue;
      bool short_now = (m->flags_b & MB_SHORT) != 0;
      bool want = fits_short(l, i);
      if (short_now && !want) {
        m->flags_b &= ~MB_SHORT; // padding moved the target out of reach
        changed = true;
      } else if (!short_now && want && round < 16) {
        m->flags_b |= MB_SHORT;
        changed = true;
      }
    }
    place(l, base);
    if (!changed)
      return;
  }
}

// The field as the writer leaves it: a self-relative reference holds -4, an
// address reached through its section's symbol holds the target's offset; a
// selector stays as written.
void listed_field_as_written(uint8_t *field, const EncodedFixup &x) {
  if (x.width != 4)
    return;
  int32_t add = 0;
  if (OmfWriter *omf = object_writer->asOmfWriter())
    add = omf->fieldAddend(x.type, x.target);
  else if (x.type == 6 && x.target != nullptr)
    add = -4;
  else if (x.type == 1 && x.target != nullptr && x.target->writer_index == 0 &&
           (x.target->flags & SYM_PLACED))
    add = x.target->offset;
  uint32_t v = uint32_t(field[0]) | uint32_t(field[1]) << 8 | uint32_t(field[2]) << 16 |
               uint32_t(field[3]) << 24;
  v += static_cast<uint32_t>(add);
  for (int i = 0; i < 4; ++i)
    field[i] = uint8_t(v >> (8 * i));
}

// Whether the instruction leaves bytes in the code section.
bool emits_bytes(const MachInsn *m) {
  if (m->op == I_PARMALIGN || m->op == I_PARMCLEANUP)
    return m->imm != 0;
  if (m->op == I_DB || m->op == I_DD || m->op == 273) // data words (dw is 273)
    return true;
  return !insn_is_pseudo(m->op);
}

// A call that tells an unprototyped callee where its register arguments
// went: the descriptor word becomes the immediate of a test eax, imm32 in
// its a9 form at the return address. A word of -1 (no arguments) is left
// out: the callee would take it for twelve 10-byte values to store above its
// return address. Answers the test, or null.
MachInsn *place_descriptor(MachInsn *call) {
  int32_t word = call->imm2;
  if (call->op != I_CALL || word == 0 || word == -1)
    return nullptr;
  MachInsn *t = call->next;
  if (t != nullptr && t->op == I_TEST && t->kind1 == K_IMM && t->imm == word && t->kind2 == K_REG &&
      t->hw2 == HW_EAX)
    return t; // placed by an earlier pass
  t = mi_new(call, I_TEST);
  t->kind1 = K_IMM;
  t->imm = word;
  t->kind2 = K_REG;
  t->hw2 = HW_EAX;
  t->size = 4;
  return t;
}

// A procedure that goes into a section of its own instead of its code
// segment: a communal procedure (class 14, or 10 and 12 marked 0x00020000).
bool own_section(const IlSymbol *p) {
  return p != nullptr && (p->flags & SYM_COMMUNAL) &&
         (p->storage_class == 10 || p->storage_class == 12 || p->storage_class == 14);
}

// Where the bytes of one procedure go: a section at its current end, or the
// procedure's own record (OMF), written through the record's buffer with its
// fixups given relative to the record.
class CodeSink {
public:
  // `own`: the procedure (or the piece of an own section that `proc` names)
  // has a section of its own.
  CodeSink(ObjectWriter *w, IlSymbol *proc, bool own) : w_(w) {
    if (!own) {
      section_ = proc != nullptr && proc->segment > 0 ? proc->segment : 1;
      return;
    }
    owner_ = proc;
    if (proc->writer_index == 0)
      w->declareSymbol(proc->storage_class == 12 ? 3 : 1, proc);
    select();
  }

  // Makes the sink's section or record the one the writer fills (a writer
  // of records fills one at a time).
  void select() {
    if (owner_ == nullptr)
      return;
    buffer_ = w_->procedureBuffer(owner_);
    if (w_->asOmfWriter() != nullptr) {
      record_ = true;
      section_ = 0;
      return;
    }
    // A writer that gives the procedure a section of its own names it in
    // the procedure's segment.
    section_ = owner_->segment;
    buffer_ = nullptr;
  }

  uint32_t offset() const { return record_ ? w_->procedureOffset() : w_->sectionOffset(section_); }
  // The section a line range names: a record's lines are given with its
  // procedure's code segment.
  int32_t line_section() const {
    return record_ && owner_->segment > 0 ? owner_->segment : section_;
  }
  // The section the code lies in, for labels and line ranges (0: the
  // procedure's own record).
  int32_t section() const { return section_; }
  IlSymbol *owner() const { return owner_; }
  bool in_record() const { return record_; }

  void put(uint32_t at, const uint8_t *bytes, uint32_t n) {
    if (n == 0)
      return;
    if (!record_) {
      w_->emitDataAt(section_, at, n, 1, bytes, 0, nullptr);
      return;
    }
    outbuf_put(buffer_, bytes, n);
    w_->bytesWritten(buffer_->fill, buffer_);
  }

  void put_fixed(uint32_t at, const uint8_t *bytes, uint32_t n, const EncodedFixup *fx, int count) {
    if (!record_) {
      put(at, bytes, n);
      for (int f = 0; f < count; ++f)
        w_->emitDataAt(section_, at + fx[f].position, fx[f].width, 1, bytes + fx[f].position,
                       fx[f].type, fx[f].target);
      return;
    }
    if (n == 0)
      return;
    outbuf_put(buffer_, bytes, n);
    uint8_t *start = buffer_->fill - n;
    for (int f = 0; f < count; ++f)
      w_->emitReference(0, start + fx[f].position, fx[f].type, fx[f].target);
    w_->bytesWritten(buffer_->fill, buffer_);
  }

  void flush() { w_->flushSection(section_, true, false); }

private:
  ObjectWriter *w_;
  int32_t section_ = 1;
  IlSymbol *owner_ = nullptr;
  OutBuffer *buffer_ = nullptr;
  bool record_ = false;
};

void put32(std::vector<uint8_t> &b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(uint8_t(v >> (8 * i)));
}

// Source language 8: after the procedure's code, at a multiple of 4 (0xCC
// bytes before), the two words that name its exception descriptor.
// Answers the end; `written` receives the padding and the words as listed.
uint32_t emit_exception_words(CodeSink &sink, const IlSymbol *proc, uint32_t at,
                              std::vector<uint8_t> &written) {
  const ProcExt *p = proc->proc();
  if (backend_options.source_language != 8 || p == nullptr || p->exception_item == nullptr)
    return at;
  uint32_t pad = (4 - at % 4) % 4;
  const uint8_t fill[3] = {0xCC, 0xCC, 0xCC};
  sink.put(at, fill, pad);
  at += pad;
  written.assign(fill, fill + pad);
  std::vector<uint8_t> words;
  EncodedFixup fx{};
  fx.position = 4;
  fx.width = 4;
  fx.target = p->exception_item;
  if (p->exception_flags != 0) {
    put32(words, p->exception_flags);
    put32(words, static_cast<uint32_t>(p->exception_base + p->exception_offset + 4));
    fx.type = 6;
  } else {
    put32(words, 0xCCBBAAA9u);
    put32(words, static_cast<uint32_t>(p->exception_offset));
    fx.type = 1;
  }
  static_declare_reference(p->exception_item);
  sink.put_fixed(at, words.data(), 8, &fx, 1);
  uint8_t shown[8];
  std::memcpy(shown, words.data(), 8);
  listed_field_as_written(shown + 4, fx);
  written.insert(written.end(), shown, shown + 8);
  return at + 8;
}

// The 16-bit entry of a procedure: at the entry's place in its 16-bit code
// segment a far jump with a 32-bit offset and a selector to the body.
void emit_thunk_fixups(ObjectWriter *w, IlSymbol *proc) {
  const ProcExt *p = proc->proc();
  IlSymbol *entry = p != nullptr ? p->entry16 : nullptr;
  if (entry == nullptr || entry->segment <= 0)
    return;
  const uint8_t jump[2] = {0x66, 0xEA};
  const uint8_t far_pointer[6] = {};
  auto at = static_cast<uint32_t>(entry->offset);
  w->emitDataAt(entry->segment, at, 2, 1, jump, 0, nullptr);
  w->emitDataAt(entry->segment, at + 2, 6, 1, far_pointer, 5, proc);
}

// The PL/I exception-table section (".plix", or "_plix_pet_seg2").
int32_t section_named(ObjectWriter *w, std::string_view want);

int32_t plix_section(ObjectWriter *w) {
  return section_named(w, backend_options.target == 3 ? ".plix" : "_plix_pet_seg2");
}

// One entry of the PL/I exception table: where the procedure's code starts
// and ends, its frame-descriptor word, its parameter-area size and its name.
void emit_plix_entry(ObjectWriter *w, IlSymbol *proc, uint32_t start, uint32_t end, bool own) {
  int32_t section = plix_section(w);
  const ProcExt *p = proc->proc();
  if (section < 0 || p == nullptr)
    return;
  // Offsets in the code section are reached through it; code anywhere else
  // through the procedure, as in its own section.
  own = own || proc->segment != 1;
  uint32_t at = w->sectionOffset(section);
  std::vector<uint8_t> b;
  // Both forms name the last byte of the code (a length here would put the
  // end one byte further than the other form's).
  put32(b, own ? 0 : start);
  put32(b, own ? end - start : end);
  put32(b, static_cast<uint32_t>(p->exception_word));
  uint16_t parm = static_cast<uint16_t>(p->parm_area_size);
  b.push_back(uint8_t(parm));
  b.push_back(uint8_t(parm >> 8));
  b.push_back(uint8_t(proc->name_length));
  b.push_back(uint8_t(proc->name_length >> 8));
  b.insert(b.end(), proc->name, proc->name + proc->name_length);
  // The range: relative to the procedure when it has its own section, to
  // the code segment otherwise.
  w->emitDataAt(section, at, 4, 1, b.data(), own ? 1 : 2, own ? proc : nullptr);
  w->emitDataAt(section, at + 4, 4, 1, b.data() + 4, own ? 1 : 2, own ? proc : nullptr);
  w->emitDataAt(section, at + 8, static_cast<uint32_t>(b.size() - 8), 1, b.data() + 8, 0, nullptr);
}

// The section of a name, or -1.
int32_t section_named(ObjectWriter *w, std::string_view want) {
  for (int32_t s = 1; s < w->sectionCount(); ++s) {
    uint16_t n = 0;
    const char *t = nullptr;
    w->sectionName(s, &n, &t);
    if (t != nullptr && std::string_view(t, n) == want)
      return s;
  }
  return -1;
}

// A label of a procedure's own section where a piece of the section starts
// (its code goes to the section of the label's second symbol), or where a
// piece ends (the code goes on in the procedure's section).
IlSymbol *piece_started(const MachInsn *m) {
  if (m->op != I_LAB || m->mem == nullptr || m->mem->sym == nullptr)
    return nullptr;
  const LabelExt *l = static_cast<const IlSymbol *>(m->ref1)->label();
  return l != nullptr && l->starts_piece ? m->mem->sym : nullptr;
}

bool ends_piece(const IlSymbol *label) {
  const LabelExt *l = label != nullptr ? label->label() : nullptr;
  return l != nullptr && l->ends_piece;
}

// The parts of one procedure's code: the procedure's section (part 0) and
// the pieces of it, one per second symbol, each laid out from where its
// section stands.
struct Parts {
  std::vector<IlSymbol *> owners;
  std::vector<Layout> layouts;
  std::vector<long> part_of; // of each instruction of the run; -1: not written

  size_t part_for(IlSymbol *owner) {
    for (size_t p = 1; p < owners.size(); ++p)
      if (owners[p] == owner)
        return p;
    owners.push_back(owner);
    layouts.emplace_back();
    return owners.size() - 1;
  }
};

// Splits the run into its parts. In an own section, from a label that
// starts a piece the code goes to the piece, until a label that ends it; a
// jmp of the procedure's part to a label further on that ends a piece is not
// written (the code after the piece follows in the procedure's section
// where the piece began).
Parts split_parts(std::vector<MachInsn *> &run, IlSymbol *proc) {
  Parts parts;
  parts.owners.push_back(proc);
  parts.layouts.emplace_back();
  parts.part_of.assign(run.size(), 0);
  parts.layouts[0].insns.reserve(run.size());
  bool own = own_section(proc);
  size_t current = 0;
  std::unordered_set<const IlSymbol *> met; // the labels before the instruction
  for (size_t i = 0; i < run.size(); ++i) {
    MachInsn *m = run[i];
    if (own && m->op == I_LAB) {
      if (IlSymbol *owner = piece_started(m))
        current = parts.part_for(owner);
      else if (current != 0 && ends_piece(static_cast<const IlSymbol *>(m->ref1)))
        current = 0;
      met.insert(static_cast<const IlSymbol *>(m->ref1));
    }
    const IlSymbol *target = m->mem != nullptr ? m->mem->sym : nullptr;
    if (own && current == 0 && m->op == I_JMP && m->kind2 == K_LABEL && ends_piece(target) &&
        met.count(target) == 0) {
      parts.part_of[i] = -1;
      continue;
    }
    parts.part_of[i] = static_cast<long>(current);
    parts.layouts[current].insns.push_back(m);
  }
  return parts;
}

// Encodes the instructions of one procedure (from its proc to its endp).
void emit_run(ObjectWriter *w, std::vector<MachInsn *> &run) {
  IlSymbol *proc = nullptr;
  if (!run.empty() && run.front()->op == I_PROC)
    proc = static_cast<IlSymbol *>(run.front()->ref1);
  Parts parts = split_parts(run, proc);
  size_t count = parts.owners.size();
  std::vector<CodeSink> sinks;
  std::vector<uint32_t> at(count), start(count);
  sinks.reserve(count);
  g_labels.clear();
  for (size_t p = 0; p < count; ++p) {
    sinks.emplace_back(w, parts.owners[p], p == 0 ? own_section(proc) : true);
    Layout &l = parts.layouts[p];
    l.offsets.resize(l.insns.size());
    l.padding.resize(l.insns.size());
    start[p] = at[p] = sinks[p].offset();
    g_part = p;
    lay_out(l, at[p]);
  }
  // The labels' final places, before any instruction refers to them: an
  // address of a label further on (mov eax, offset L) is relocated against
  // the label's section with the label's offset, not patched when the unit
  // ends, when the label is long gone. A label of a procedure with a record
  // of its own is known through its procedure, one of a piece through the
  // piece's symbol, which lies where the piece starts.
  for (size_t p = 0; p < count; ++p) {
    const Layout &l = parts.layouts[p];
    for (size_t i = 0; i < l.insns.size(); ++i) {
      MachInsn *m = l.insns[i];
      if (m->op != I_LAB && m->op != I_PLAB)
        continue;
      auto *label = static_cast<IlSymbol *>(m->ref1);
      label->offset = static_cast<int32_t>(l.offsets[i]);
      label->segment = static_cast<int16_t>(sinks[p].section());
      if (p != 0)
        label->parent = parts.owners[p];
      else if (label->parent == nullptr)
        label->parent = proc;
      label->flags |= SYM_PLACED;
      IlSymbol *owner = p != 0 ? piece_started(m) : nullptr;
      if (owner != nullptr && !(owner->flags & SYM_PLACED)) {
        owner->offset = label->offset;
        owner->flags |= SYM_PLACED;
      }
    }
  }
  size_t p = 0;
  if (count > 1)
    sinks[0].select();
  uint32_t proc_start = at[0];
  for (size_t i = 0; i < run.size(); ++i) {
    MachInsn *m = run[i];
    if (lst_active())
      lst_source_lines(m);
    if (parts.part_of[i] < 0) {
      // The jmp over a piece: its place holds the code after the piece.
      if (lst_active()) {
        lst_code_columns(at[p] - proc_start, 0, nullptr, m);
        lst_instruction(m);
      }
      continue;
    }
    if (static_cast<size_t>(parts.part_of[i]) != p) {
      p = static_cast<size_t>(parts.part_of[i]);
      sinks[p].select();
      proc_start = start[p];
    }
    g_part = p;
    CodeSink &sink = sinks[p];
    uint8_t pad[64];
    int n = encode_padding(at[p], alignment_before(m), multi_byte_padding(m), pad);
    sink.put(at[p], pad, static_cast<uint32_t>(n));
    at[p] += static_cast<uint32_t>(n);
    emit_note_line(m, at[p], sink.line_section(), sink.owner(), emits_bytes(m));
    if (m->op == I_PROC && proc != nullptr) {
      if (lst_active())
        lst_code_columns(at[p] - proc_start, n, pad, m);
      proc_start = start[p] = at[p];
      proc->offset = static_cast<int32_t>(at[p]);
      if (!sink.in_record())
        proc->segment = static_cast<int16_t>(sink.section());
      proc->flags |= SYM_PLACED;
      static_declare_reference(proc);
      // An internal procedure is still named in an ELF object, for the
      // tools that read it.
      if (proc->storage_class == 12 && proc->writer_index == 0 && w->asElfWriter() != nullptr)
        w->declareSymbol(1, proc);
      if (lst_active())
        lst_instruction(m);
      continue;
    }
    EncodedInsn e;
    encode_insn(m, at[p], label_offset, e);
    for (int f = 0; f < e.fixup_count; ++f)
      static_declare_reference(e.fixups[f].target);
    sink.put_fixed(at[p], e.bytes, e.length, e.fixups, e.fixup_count);
    uint8_t listed[16];
    std::memcpy(listed, e.bytes, sizeof listed);
    for (int f = 0; f < e.fixup_count; ++f)
      listed_field_as_written(listed + e.fixups[f].position, e.fixups[f]);
    if (lst_active() && m->op != I_ENDP) {
      if (m->op == I_LAB)
        lst_code_columns(at[p] - proc_start, n, pad, m);
      else
        lst_code_columns(at[p] - proc_start, e.length, listed, m);
      lst_instruction(m);
    }
    at[p] += e.length;
    if (m->op == I_ENDP && proc != nullptr) {
      proc->later_word = at[0] - start[0];
      for (size_t q = 1; q < count; ++q)
        parts.owners[q]->later_word = at[q] - start[q];
      uint32_t code_end = at[p];
      std::vector<uint8_t> words;
      at[p] = emit_exception_words(sink, proc, at[p], words);
      if (lst_active()) {
        if (!words.empty())
          lst_note_exception_words(code_end - proc_start, words.data(),
                                   static_cast<int>(words.size()));
        lst_instruction(m);
      }
      for (size_t q = 0; q < count; ++q) {
        if (q != p)
          sinks[q].select();
        sinks[q].flush();
      }
      if (count > 1)
        sinks[p].select();
      emit_thunk_fixups(w, proc);
      if (backend_options.plix_except)
        emit_plix_entry(w, proc, start[0], at[0] - 1, sinks[0].owner() != nullptr);
    }
  }
}

} // namespace

void emit_guard_call_returns() {
  bool after_call = false;
  for (MachInsn *m = proc_head; m != nullptr; m = m->next) {
    if (MachInsn *d = place_descriptor(m)) {
      m = d;
      after_call = false;
      continue;
    }
    if (m->op == I_TEST && after_call && m->kind1 == K_IMM && m->kind2 == K_REG &&
        hw_class(m->hw2) == 0 && hw_full(m->hw2) == HW_EAX)
      m->flags_a |= MA_TEST_MODRM;
    if (emits_bytes(m))
      after_call = insn_is_call(m->op);
  }
}

uint32_t emit_lay_out_procedure(uint32_t base) {
  g_labels.clear();
  g_part = 0;
  Layout l;
  for (MachInsn *m = proc_head; m != nullptr; m = m->next)
    l.insns.push_back(m);
  l.offsets.resize(l.insns.size());
  l.padding.resize(l.insns.size());
  lay_out(l, base);
  return l.insns.empty() ? base : l.offsets.back() + l.insns.back()->est_size;
}

void emit_procedure_object() {
  timer_phase_begin(&phase_timer, PHASE_EMIT);
  ObjectWriter *w = object_writer;
  if (w == nullptr)
    msg_cannot_generate();
  emit_guard_call_returns();
  // Procedure by procedure: each may go to another section.
  std::vector<MachInsn *> run;
  for (MachInsn *m = proc_head; m != nullptr; m = m->next) {
    if (m->op == I_PROC && !run.empty()) {
      emit_run(w, run);
      run.clear();
    }
    run.push_back(m);
  }
  if (!run.empty())
    emit_run(w, run);
  timer_phase_end(&phase_timer, PHASE_EMIT);
}

void emit_eib_block() {
  ObjectWriter *w = object_writer;
  if (w == nullptr || !backend_options.plix_except)
    return;
  // The second of the class segments (the unit's start made it when the unit
  // has no class segments).
  int32_t section = section_named(w, backend_options.target == 2 ? "VUX$2" : "VUX2");
  if (section < 0)
    return;
  uint8_t block[12] = {};
  uint32_t end = w->sectionOffset(1);
  uint32_t value = backend_options.exception_info_value;
  for (int i = 0; i < 4; ++i) {
    block[4 + i] = uint8_t(end >> (8 * i));
    block[8 + i] = uint8_t(value >> (8 * i));
  }
  uint32_t at = w->sectionOffset(section);
  // The start and the end of the code, then the unit's value.
  w->emitDataAt(section, at, 4, 1, block, 2, nullptr);
  w->emitDataAt(section, at + 4, 4, 1, block + 4, 2, nullptr);
  w->emitDataAt(section, at + 8, 4, 1, block + 8, 0, nullptr);
}

void emit_procedure_listing() {
  emit_guard_call_returns();
  for (MachInsn *m = proc_head; m != nullptr; m = m->next) {
    lst_source_lines(m);
    lst_instruction(m);
  }
}
