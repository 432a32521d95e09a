// Edit-directed transmission: the walk of the compiled format list
// (repetition groups, remote formats, reuse of the list) and the A, B, F, E, P, X and COLUMN
// items of GET EDIT and PUT EDIT.
#include "char_side.h"
#include "control.h"
#include "orxws20.h"
#include "pli_files.h"
#include "stream.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Code 88 is shared by several items. The top two bits of the item's flags tell them apart: 0 is
// character, 0x40 bit and 0xC0 graphic, with 0x80 described below.
constexpr uint8_t kFixedFloat = 80, kPictureItem = 84, kCharacterItem = 88, kComplexItem = 92,
                  kSpaceItem = 96, kColumnItem = 100, kSkipItem = 104, kLineItem = 108,
                  kPageItem = 112, kWholeLineItem = 116;
constexpr PLI_KIND_RECORD kCharacterKind{8, 0, 0, 0, 0};
constexpr PLI_KIND_RECORD kBitKind{9, 0, 0, 0, 0};

// The compiled picture of a P item.
const PLI_DESCRIPTOR *picture_of(const PLI_FORMAT_ITEM *item) {
  // The descriptor lies inside the item, 12 bytes in, so the pointer is good only as long as the
  // item is.
  return reinterpret_cast<const PLI_DESCRIPTOR *>(reinterpret_cast<const uint8_t *>(item) + 12);
}
// The length is held in one byte, so a picture field has at most 255 characters.
int32_t picture_length(const PLI_DESCRIPTOR *picture) { return picture->bytes[5]; }
bool numeric_picture(uint8_t type) { return type >= 4 && type <= 7; }
constexpr uint8_t kGraphicKind = 0xC0;
// The fourth kind of code 88: the item is the record of a character picture
// of w positions (the position codes from offset 6).
constexpr uint8_t kCharacterPictureKind = 0x80;

// The integer bits of an arithmetic value, the width of a B item without
// one: p - q, decimal digits taken as 3.32 bits each; at most 31.
int32_t integer_bits(const PLI_DESCRIPTOR &d) {
  const int32_t p = d.arith.precision;
  // Scales are stored with 128 added, so that negative ones fit an unsigned byte. Floating-point
  // values have no scale and count as 0.
  const int32_t q = d.arith.type == PLI_TYPE_FLOAT ? 0 : d.arith.scale - 128;
  const bool decimal = d.arith.type == PLI_TYPE_FIXED_DEC || (d.arith.flags & PLI_FLAG_DECIMAL) ||
                       numeric_picture(d.arith.type);
  int32_t n = p - q;
  if (decimal)
    n = (n * 332 + 99) / 100;
  return std::clamp(n, 1, 31);
}

bool is_string(const PLI_FCB *fcb) { return (fcb->attributes & PLI_ATTR_STRING) != 0; }
bool is_get(const PLI_STREAM_REQUEST *request) { return (request->flags & PLI_STREAM_GET) != 0; }

// The index is a byte offset into the environment, not an element number. In an item's w, d and s
// a negative value means there is no expression, which resolve tests before calling.
int32_t evaluate(void *environment, int16_t index) {
  const auto *closure =
      reinterpret_cast<const PLI_FORMAT_CLOSURE *>(static_cast<char *>(environment) + index);
  return closure->code(closure, closure->data);
}

// The element's item, with its expressions evaluated into working storage.
const PLI_FORMAT_ITEM *resolve(PLI_STREAM_REQUEST *request, const PLI_FORMAT_ELEMENT *e,
                               void *environment) {
  // A constant item is used where it stands. Otherwise the result lies in the request's work area
  // and is overwritten by the next item with expressions.
  if (e->flags & 0x80)
    return &e->item;
  PLI_FORMAT_ITEM *work = request->item_work;
  const size_t size = std::min<size_t>(e->size, sizeof request->item_work);
  // At least a whole PLI_FORMAT_ITEM is copied, even when the element gives a smaller size, so
  // that the fields set below have defined neighbours.
  std::memcpy(work, &e->varying.item, std::max(size, sizeof(PLI_FORMAT_ITEM)));
  if (e->varying.w >= 0)
    work->width = static_cast<int16_t>(evaluate(environment, e->varying.w));
  if (e->varying.d >= 0) {
    work->fraction_digits = static_cast<uint8_t>(evaluate(environment, e->varying.d));
    // Here the number of significant digits follows from d: one digit before the point plus d
    // after it, so d = 4 gives 5.
    if (e->flags & 0x40)
      work->scale_or_digits = static_cast<uint8_t>(work->fraction_digits + 1);
  }
  if (e->varying.s >= 0) {
    const int32_t s = evaluate(environment, e->varying.s);
    // With flag 0x08 the byte is a plain digit count. Without it the byte is a scale stored with
    // 128 added, so s = -2 becomes 126.
    work->scale_or_digits = static_cast<uint8_t>((work->flags & 0x08) ? s : s + 128);
  }
  return work;
}

// The frame is allocated storage owned by the format stack. It must leave through pop_frame, which
// frees it.
PLI_FORMAT_FRAME *push_frame(PLI_STREAM_REQUEST *request, const PLI_FORMAT_FRAME &frame) {
  auto *f = static_cast<PLI_FORMAT_FRAME *>(ORXPPGDA(sizeof(PLI_FORMAT_FRAME)));
  *f = frame;
  f->next = request->format_stack;
  request->format_stack = f;
  return f;
}

// Never call this for the bottom frame: that one is part of the request and was not allocated.
void pop_frame(PLI_STREAM_REQUEST *request) {
  PLI_FORMAT_FRAME *top = request->format_stack;
  request->format_stack = top->next;
  void *block = top;
  ORXPPGDL(0, &block);
}

// Skips a repetition group whose count is below 1: past its end element.
void skip_group(PLI_FORMAT_FRAME *frame) {
  // On entry the frame stands on the group's start element. Nested starts (kind 3) raise the depth
  // and ends (kind 5) lower it, so in 0 (A, 2 (B), X) the end after B brings the depth from 1 to 0
  // and the next end is the group's own.
  int depth = 0;
  for (++frame->current; *frame->current != nullptr; ++frame->current) {
    const uint8_t kind = (*frame->current)->kind;
    if (kind == 3)
      ++depth;
    else if (kind == 5 && depth-- == 0)
      break;
  }
  // A list that stops without an end element leaves the frame on the terminating null.
  if (*frame->current != nullptr)
    ++frame->current;
}

void put_field(PLI_STREAM_REQUEST *request, const std::string &field) {
  pli::put_item_text(request, field);
}

void spacing(PLI_STREAM_REQUEST *request, const PLI_FORMAT_ITEM *item) {
  PLI_FCB *fcb = request->fcb;
  // COLUMN needs lines, which a string does not have. X works for both.
  if (item->code == kColumnItem && is_string(fcb)) {
    ORXPERRF(PLI_ERROR, 237, 4, fcb->file);
    return;
  }
  const int32_t w = item->width;
  if (!is_get(request)) {
    if (item->code == kSpaceItem) {
      if (w > 0)
        pliPutBlanks(request, w);
      return;
    }
    // A column below 1 is taken as 1. On output the position counts the columns already filled, so
    // the next column is position + 1.
    int32_t n = std::max(w, 1);
    if (n == fcb->position + 1)
      return;
    // A column beyond the line size means column 1, which may in turn start a new line below.
    if (n > fcb->line_size)
      n = 1;
    // The column has been passed, so the line is ended first. The loop depends on pliEndLine
    // bringing the position back below n. From position 0, COLUMN(5) then puts 4 blanks.
    while (n <= fcb->position)
      pliEndLine(request);
    pliPutBlanks(request, n - fcb->position - 1);
    return;
  }
  // Clearing active ends the statement. The 0x10 bit is set before ENDFILE is raised, so the
  // condition is not raised again while the bit stands, even if the ON-unit does not return here.
  auto end_of_file = [&] {
    request->active = 0;
    if (!(fcb->stream_flags & 0x10)) {
      fcb->stream_flags |= 0x10;
      ORXPERRF(PLI_ENDFILE, 19, 32, fcb->file);
    }
  };
  char c;
  if (item->code == kSpaceItem) {
    // X on input reads w characters and drops them; a width of 0 or less reads nothing.
    for (int32_t i = 0; i < w; ++i)
      if (!pli::stream_next_char(fcb, c)) {
        end_of_file();
        return;
      }
    return;
  }
  int32_t n = std::max(w, 1);
  // On input the position is the column to be read next, not the count of columns used, so the
  // test is one off from the one for output.
  if (n == fcb->position || ((fcb->state_flags & 0x80) && n == 1))
    return;
  if (fcb->line_word > 0 && n > fcb->line_word)
    n = 1;
  if (n <= fcb->position) {
    // To the next record.
    fcb->position = fcb->line_word + 1;
    // With the position past the record's end, this read brings in the next record. It also takes
    // that record's first character, which is given back by stepping the position down to column
    // 1.
    if (!pli::stream_next_char(fcb, c)) {
      end_of_file();
      return;
    }
    --fcb->position;
  }
  // The characters before the column are read and dropped: from column 1, COLUMN(5) skips 4.
  while (fcb->position < n)
    if (!pli::stream_next_char(fcb, c)) {
      end_of_file();
      return;
    }
}

void control(PLI_STREAM_REQUEST *request, const PLI_FORMAT_ITEM *item) {
  // A control item travels in the slot the data does not use: the source on GET, the target on
  // PUT. So the data item waiting in the other slot is kept. Bit 0x80 is on for as long as the
  // control item is being carried out.
  request->call_flags |= 0x80;
  (is_get(request) ? request->source.type : request->target.type) =
      reinterpret_cast<const PLI_DESCRIPTOR *>(item);
  if (item->code == kSpaceItem || item->code == kColumnItem)
    spacing(request, item);
  else
    pliStreamControl(request);
  request->call_flags &= static_cast<uint8_t>(~0x80);
}

// The file's count is brought up to date after each item, so it is right even if the statement
// ends early.
void count_item(PLI_STREAM_REQUEST *request) {
  ++request->item_count;
  request->fcb->count = request->item_count;
}

} // namespace

extern "C" {

// The walk stops at the bottom frame, which lies in the request itself. Only group and remote
// frames are freed.
void pliFreeFormatFrames(PLI_STREAM_REQUEST *request) {
  while (request->format_stack != nullptr && request->format_stack != &request->bottom_format_frame)
    pop_frame(request);
}

// Returns the next data item, carrying out the control items it meets on the way. The place in the
// list is kept in the format stack between calls, so each call goes on where the last one stopped.
// Null means the statement has ended or no data item could be found.
const PLI_FORMAT_ITEM *pliNextFormatItem(PLI_STREAM_REQUEST *request) {
  PLI_FORMAT_FRAME &bottom = request->bottom_format_frame;
  // A first call, or a format list other than the one being walked, starts afresh. Frames left
  // from the former list are freed before the bottom frame is overwritten.
  if (request->format_stack == nullptr || bottom.base != request->format_list) {
    pliFreeFormatFrames(request);
    bottom = {nullptr,
              request->format_list,
              request->format_list,
              request->format_list,
              request->format_environment,
              0,
              0x80};
    request->format_stack = &bottom;
  }
  // This counts passes within one call only; a long data list may reuse the format list any number
  // of times over several calls.
  int restarts = 0;
  while (request->active) {
    PLI_FORMAT_FRAME *top = request->format_stack;
    const PLI_FORMAT_ELEMENT *e = *top->current;
    const uint8_t kind = e != nullptr ? e->kind : 0;
    if (kind == 1 || kind == 2) {
      const PLI_FORMAT_ITEM *item = resolve(request, e, top->environment);
      // The frame moves on before the item is used, so the next call starts behind it even if
      // carrying out the item ends the statement.
      ++top->current;
      if (kind == 1)
        return item;
      control(request, item);
      continue;
    }
    if (kind == 4) {
      // R: the remote list runs in a frame of its own; the outer list goes
      // on after the R element.
      ++top->current;
      const auto *remote = reinterpret_cast<const PLI_FORMAT_REMOTE *>(
          static_cast<char *>(top->environment) + e->count);
      // The remote format supplies its own environment along with its list, and the expressions in
      // that list are evaluated there, not in the environment of the R element.
      void *environment = nullptr;
      const PLI_FORMAT_ELEMENT *const *list = remote->code(remote, remote->data, &environment);
      push_frame(request, {nullptr, list, list, list, environment, 0, 0x20});
      continue;
    }
    if (kind == 3) {
      // The count is evaluated once, on entry to the group, and not again for each repetition.
      const int32_t count = (e->flags & 0x80) ? e->count : evaluate(top->environment, e->varying.w);
      if (count < 1) {
        skip_group(top);
        continue;
      }
      // The outer frame is left standing on the group's start element. It is moved on when the
      // group is finished.
      push_frame(request, {nullptr, top->base, top->current + 1, top->current + 1, top->environment,
                           count, 0x40});
      continue;
    }
    // The top of a group frame has reached its end element or the end of the list.
    if (top->flags & 0x40) {
      // The count goes down at each end: for 2 (A) the first end leaves 1 and goes back to
      // group_start, the second leaves 0 and ends the group.
      if (--top->remaining > 0) {
        top->current = top->group_start;
      } else {
        // The place is saved first because pop_frame frees the frame that holds it.
        const PLI_FORMAT_ELEMENT *const *end = top->current;
        pop_frame(request);
        // The outer frame goes on after the group's end element.
        request->format_stack->current = end + (*end != nullptr ? 1 : 0);
      }
      continue;
    }
    // A remote list is finished. The outer frame already stands behind the R element, so popping
    // is enough.
    if (top != &bottom) {
      pop_frame(request);
      continue;
    }
    // The list is used again from its start while data items remain.
    if (++restarts > 1) {
      ORXPERRF(PLI_ERROR, 237, 9, request->fcb->file); // no data format item
      return nullptr;
    }
    top->current = top->base;
  }
  return nullptr;
}

namespace {

// PUT, P item: the value laid out by the picture.
void put_picture(PLI_STREAM_REQUEST *request, const PLI_FORMAT_ITEM *item) {
  const PLI_STREAM_SLOT &s = request->source;
  const PLI_DESCRIPTOR *picture = picture_of(item);
  const uint8_t type = s.type->bytes[0];
  count_item(request);
  std::string field(static_cast<size_t>(picture_length(picture)), ' ');
  if (type == PLI_TYPE_FIXED_BIN) {
    ORXPCHXP(s.address, s.type, field.data(), picture);
  } else if (type == PLI_TYPE_FIXED_DEC) {
    ORXPCODP(s.address, s.type, field.data(), picture);
  } else if (type == PLI_TYPE_FLOAT) {
    ORXPCHFP(s.address, s.type, field.data(), picture);
  } else if (numeric_picture(type)) {
    // The comparison covers 8 bytes of head, the number of bytes given in byte 4, and one more;
    // with 5 in byte 4 that is 14 bytes. If all are equal, the value already has the layout wanted
    // and is copied as it stands.
    const auto size = static_cast<size_t>(8 + picture->bytes[4] + 1);
    if (std::memcmp(s.type, picture, size) == 0)
      field.assign(static_cast<const char *>(s.address), field.size()); // the same picture
    else
      ORXPCMPP(s.address, s.type, field.data(), picture);
  } else {
    // What is left are strings, whose length comes from the string descriptor; the kind record
    // only carries the type.
    const PLI_KIND_RECORD kind{type, 0, 0, 0, 0};
    ORXPCCAA(s.address, &kind, s.string, field.data(), picture);
  }
  put_field(request, field);
}

// GET, P item: the field is a value of the picture, converted to the target.
void get_picture(PLI_STREAM_REQUEST *request, const PLI_FORMAT_ITEM *item, std::string &field) {
  // The field has been read at the picture's full length by pliGetEditItem, which also counts the
  // item after this returns.
  const PLI_STREAM_SLOT &t = request->target;
  const PLI_DESCRIPTOR *picture = picture_of(item);
  const uint8_t type = t.type->bytes[0];
  if (type == PLI_TYPE_FIXED_BIN) {
    ORXPCMPX(field.data(), picture, t.address, t.type);
  } else if (type == PLI_TYPE_FIXED_DEC) {
    ORXPCMPD(field.data(), picture, t.address, t.type);
  } else if (type == PLI_TYPE_FLOAT) {
    ORXPCMPF(field.data(), picture, t.address, t.type);
  } else if (numeric_picture(type)) {
    ORXPCMPP(field.data(), picture, t.address, t.type);
  } else {
    const PLI_KIND_RECORD kind{type, 0, 0, 0, 0};
    ORXPCACA(field.data(), picture, t.address, &kind, t.string);
  }
}

} // namespace

namespace {

// The real item of a complex item C(item): after the item's 4-byte head.
const PLI_FORMAT_ITEM *real_item(const PLI_FORMAT_ITEM *item) {
  return reinterpret_cast<const PLI_FORMAT_ITEM *>(reinterpret_cast<const uint8_t *>(item) + 4);
}

// A complex item is two fields of its real item, the real and the imaginary
// part; the pair counts as one item. `transmit` carries out one field.
void complex_pair(PLI_STREAM_REQUEST *request, const PLI_FORMAT_ITEM *item, PLI_STREAM_SLOT &slot,
                  void (*transmit)(PLI_STREAM_REQUEST *, const PLI_FORMAT_ITEM *)) {
  // The caller passes the request's own slot, because transmit takes its operand from there. The
  // slot is changed for each part and must be put back on every way out.
  const PLI_STREAM_SLOT saved = slot;
  // The descriptor is copied so that the complex flag can be cleared for a single part without
  // changing the program's descriptor.
  PLI_DESCRIPTOR part = *saved.type;
  // The flag is looked at only for types 0 to 2; other values are treated as real.
  const bool complex = saved.type->bytes[0] <= 2 && (part.arith.flags & PLI_FLAG_COMPLEX);
  part.arith.flags = static_cast<uint8_t>(part.arith.flags & ~PLI_FLAG_COMPLEX);
  // A real value has the imaginary part 0; a real target drops it.
  alignas(16) uint8_t other[64] = {};
  // This describes the zero bytes above as a binary integer (scale 128 is 0). On PUT it supplies
  // the imaginary 0; on GET it takes the imaginary field, which is then forgotten.
  PLI_DESCRIPTOR zero_type{};
  zero_type.arith.type = PLI_TYPE_FIXED_BIN;
  zero_type.arith.precision = 31;
  zero_type.arith.scale = 128;
  slot = {saved.address, complex ? &part : saved.type, saved.string};
  transmit(request, real_item(item));
  if (!request->active) {
    slot = saved;
    return; // the statement ended inside the first field
  }
  // The imaginary part lies directly behind the real part, one part's size further on.
  if (complex)
    slot = {static_cast<uint8_t *>(saved.address) + pli::arith_part_size(&part), &part,
            saved.string};
  else
    slot = {other, &zero_type, nullptr};
  transmit(request, real_item(item));
  slot = saved;
  // Each field was counted by transmit, so one is taken back. The early return above needs no
  // correction, as the second field was never carried out.
  --request->item_count;
  request->fcb->count = request->item_count;
}

} // namespace

void pliPutEditItem(PLI_STREAM_REQUEST *request, const PLI_FORMAT_ITEM *item) {
  const PLI_STREAM_SLOT &s = request->source;
  const uint8_t type = s.type->bytes[0];
  int32_t w = item->width;
  // Complex, picture and whole-line items are dealt with first, because none of them uses the
  // item's width for its field.
  if (item->code == kComplexItem) {
    complex_pair(request, item, request->source, pliPutEditItem);
    return;
  }
  if (item->code == kPictureItem) {
    put_picture(request, item);
    return;
  }
  if (item->code == kWholeLineItem) {
    // The value as a whole line, at its own length.
    if (is_string(request->fcb)) {
      ORXPERRF(PLI_ERROR, 237, 4, nullptr);
      return;
    }
    const int32_t n = type <= 7
                          ? pli::list_arithmetic_width(*s.type)
                          : static_cast<int32_t>(pli::string_operand_length(s.address, s.string));
    count_item(request);
    // A string of length 0 puts no text but still ends the line and counts as an item.
    if (n > 0) {
      std::string field(static_cast<size_t>(n), ' ');
      const PLI_DESCRIPTOR target = pli::character_descriptor(static_cast<uint32_t>(n));
      const PLI_KIND_RECORD kind{type, 0, 0, 0, 0};
      if (type <= 7)
        ORXPCACA(s.address, s.type, field.data(), &kCharacterKind, &target);
      else if (type == 9 || type == 11)
        ORXPCBCA(s.address, &kBitKind, s.string, field.data(), &kCharacterKind, &target);
      else
        ORXPCCCA(s.address, &kind, s.string, field.data(), &kCharacterKind, &target);
      put_field(request, field);
    }
    pliEndLine(request);
    return;
  }
  const uint8_t kind88 = item->code == kCharacterItem ? (item->flags & 0xC0) : 0;
  const bool bit_item = item->code == kCharacterItem && kind88 != 0 && kind88 != kGraphicKind;
  const bool graphic_item = item->code == kCharacterItem && kind88 == kGraphicKind;
  // Flag 0x01 marks an item without a width, which is then taken from the value: integer bits for
  // a bit item, list width for other arithmetic, current length for strings.
  if (item->flags & 0x01) {
    if (bit_item && type <= 2)
      w = integer_bits(*s.type);
    else if (type <= 2)
      w = pli::list_arithmetic_width(*s.type);
    else if (type == 13 || type == 15)
      w = static_cast<int32_t>(pli::string_operand_length(s.address, s.string) / 2);
    else
      w = static_cast<int32_t>(pli::string_operand_length(s.address, s.string));
  }
  // The item is counted before the width test, so a field of width 0 uses up its value but puts
  // nothing.
  count_item(request);
  if (w < 1)
    return;
  const bool stringsize = (request->flags & PLI_STREAM_STRINGSIZE) != 0;
  // For a graphic item w is in characters, so the field needs twice as many bytes.
  std::string field(static_cast<size_t>(graphic_item ? 2 * w : w), ' ');
  const PLI_DESCRIPTOR target = pli::character_descriptor(static_cast<uint32_t>(w));
  const PLI_KIND_RECORD kind{type, 0, 0, 0, 0};
  // The item itself serves as the description of the target: its first bytes are read as the kind
  // record, which gives the conversion the digits and the scale.
  if (item->code == kFixedFloat) {
    if (type <= 2)
      ORXPCACA(s.address, s.type, field.data(), reinterpret_cast<const PLI_KIND_RECORD *>(item),
               &target);
    else if (type == 8) // a character value is read as an arithmetic constant
      pliConstantToTarget(s.address, s.string, field.data(),
                          reinterpret_cast<const PLI_DESCRIPTOR *>(item), &target);
  } else if (graphic_item) {
    PLI_DESCRIPTOR g{};
    g.str.cls = 2;
    g.str.form = PLI_FORM_GRAPHIC;
    g.str.length = static_cast<uint32_t>(w);
    const PLI_KIND_RECORD graphic{13, 0, 0, 0, 0};
    if (type <= 7)
      ORXPCAGA(s.address, s.type, field.data(), &graphic, &g);
    else if (type == 9 || type == 11)
      ORXPCBGA(s.address, &kBitKind, s.string, field.data(), &graphic, &g);
    else if (type == 13 || type == 15)
      ORXPCGGA(s.address, &kind, s.string, field.data(), &graphic, &g);
    else
      ORXPCCGA(s.address, &kind, s.string, field.data(), &graphic, &g);
    // Graphic data goes out as its 2 * w bytes through pliPutChars and does not reach put_field at
    // the end.
    pliPutChars(request, field.data(), static_cast<int32_t>(field.size()));
    return;
  } else if (bit_item) {
    // The value as a bit string, written as 0 and 1.
    std::vector<uint8_t> bits;
    PLI_DESCRIPTOR b{};
    const void *address = s.address;
    const PLI_DESCRIPTOR *bits_descriptor = s.string;
    // Bit strings are used as they are. Other values are first turned into bits: arithmetic ones
    // at their integer width, strings at the width of the field.
    if (type != 9 && type != 11) {
      const int32_t n = type <= 7 ? integer_bits(*s.type) : w;
      // The bits are rounded up to whole bytes and one byte is added: 10 bits take 17 / 8 + 1 = 3
      // bytes.
      bits.assign(static_cast<size_t>(n + 7) / 8 + 1, 0);
      b.str.cls = 2;
      b.str.form = PLI_FORM_BIT;
      b.str.length = static_cast<uint32_t>(n);
      if (type == PLI_TYPE_FIXED_BIN)
        ORXPCRXB(s.address, s.type, bits.data(), &kBitKind, &b);
      else if (type == PLI_TYPE_FIXED_DEC)
        ORXPCEDB(s.address, s.type, bits.data(), &kBitKind, &b);
      else if (type == PLI_TYPE_FLOAT)
        ORXPCRFB(s.address, s.type, bits.data(), &kBitKind, &b);
      else if (type <= 7)
        ORXPCMPB(s.address, s.type, bits.data(), &kBitKind, &b);
      else
        ORXPCCBA(s.address, &kind, s.string, bits.data(), &kBitKind, &b);
      address = bits.data();
      bits_descriptor = &b;
    }
    // STRINGSIZE is raised only if enabled and only if bits would be lost. If control comes back,
    // the conversion still goes ahead into w characters.
    if (stringsize &&
        pli::string_operand_length(address, bits_descriptor) > static_cast<uint32_t>(w))
      ORXPERSZ();
    ORXPCBCA(address, &kBitKind, bits_descriptor, field.data(), &kCharacterKind, &target);
  } else if (item->code == kCharacterItem) {
    // Only strings can raise STRINGSIZE here; arithmetic values are left to their conversion.
    if (stringsize && type > 7 &&
        pli::string_operand_length(s.address, s.string) > static_cast<uint32_t>(w))
      ORXPERSZ();
    if (type <= 7)
      ORXPCACA(s.address, s.type, field.data(), &kCharacterKind, &target);
    else if (type == 9 || type == 11)
      ORXPCBCA(s.address, &kBitKind, s.string, field.data(), &kCharacterKind, &target);
    else if (type == 13 || type == 15)
      ORXPCGCA(s.address, &kind, s.string, field.data(), &kCharacterKind, &target);
    else
      ORXPCCCA(s.address, &kind, s.string, field.data(), &kCharacterKind, &target);
  }
  put_field(request, field);
}

namespace {

// GET, line item: the rest of the next record (of the current one right
// after OPEN, at end of file and on the console) is the field.
bool get_whole_line(PLI_STREAM_REQUEST *request, std::string &field) {
  PLI_FCB *fcb = request->fcb;
  if (is_string(fcb)) {
    ORXPERRF(PLI_ERROR, 237, 4, nullptr);
    return false;
  }
  // Putting the position behind the record makes the next read fetch a new one. Any one of the
  // three flags keeps the current record instead.
  if (!(fcb->stream_flags & 0x08) && !(fcb->state_flags & 0x40) && !(fcb->line_flags & 0x01))
    fcb->position = fcb->line_word + 1;
  char c;
  // This read is needed first: it fetches the record if necessary and detects end of file.
  if (!pli::stream_next_char(fcb, c)) {
    request->active = 0;
    if (!(fcb->stream_flags & 0x10)) {
      fcb->stream_flags |= 0x10;
      ORXPERRF(PLI_ENDFILE, 19, 32, fcb->file);
    }
    return false;
  }
  field.assign(1, c);
  // The text is located only after the read above, which may have brought in another record. The
  // position counts from 1, so the rest starts at position - 1: in a record of 10 it is 2 now, and
  // 9 characters are added to the first.
  const char *text = pli::scan_text(fcb);
  field.append(text + fcb->position - 1,
               static_cast<size_t>(std::max(fcb->line_word - fcb->position + 1, 0)));
  // The record is used up, so whatever is read next begins with a new one.
  fcb->position = fcb->line_word + 1;
  return true;
}

} // namespace

void pliGetEditItem(PLI_STREAM_REQUEST *request, const PLI_FORMAT_ITEM *item) {
  PLI_FCB *fcb = request->fcb;
  if (item->code == kComplexItem) {
    complex_pair(request, item, request->target, pliGetEditItem);
    return;
  }
  if (item->code == kWholeLineItem) {
    std::string field;
    if (!get_whole_line(request, field))
      return;
    const PLI_STREAM_SLOT &t = request->target;
    const PLI_KIND_RECORD kind{t.type->bytes[0], 0, 0, 0, 0};
    // The line's own length describes the source, so a short record is converted without added
    // blanks.
    const PLI_DESCRIPTOR source = pli::character_descriptor(static_cast<uint32_t>(field.size()));
    if (kind.kind <= 7)
      ORXPCCAA(field.data(), &kCharacterKind, &source, t.address, t.type);
    else if (kind.kind == 9 || kind.kind == 11)
      ORXPCCBA(field.data(), &kCharacterKind, &source, t.address, &kind, t.string);
    else
      ORXPCCCA(field.data(), &kCharacterKind, &source, t.address, &kind, t.string);
    count_item(request);
    return;
  }
  const bool graphic_item = item->code == kCharacterItem && (item->flags & 0xC0) == kGraphicKind;
  // G fields hold two bytes a character.
  const int32_t w = item->code == kPictureItem ? picture_length(picture_of(item))
                    : graphic_item             ? 2 * item->width
                                               : item->width;
  if (w <= 0)
    return;
  std::string field;
  char c;
  // The field must have all w characters; reading stops early only when the input gives out.
  while (static_cast<int32_t>(field.size()) < w && pli::stream_next_char(fcb, c))
    field += c;
  // A short field ends the statement with the target unchanged. A string that runs out is an
  // error, a file that ends within the field is a different error, and a file with nothing left
  // raises ENDFILE, once.
  if (static_cast<int32_t>(field.size()) < w) {
    request->active = 0;
    if (is_string(fcb)) {
      ORXPERRF(PLI_ERROR, 237, 2, nullptr);
    } else if (!field.empty()) {
      ORXPERRF(PLI_ERROR, 237, 18, fcb->file);
    } else if (!(fcb->stream_flags & 0x10)) {
      fcb->stream_flags |= 0x10;
      ORXPERRF(PLI_ENDFILE, 19, 32, fcb->file);
    }
    return;
  }
  const PLI_STREAM_SLOT &t = request->target;
  const uint8_t type = t.type->bytes[0];
  const PLI_DESCRIPTOR source = pli::character_descriptor(static_cast<uint32_t>(w));
  const PLI_KIND_RECORD target_kind{type, 0, 0, 0, 0};
  if (item->code == kCharacterItem && (item->flags & 0xC0) == kCharacterPictureKind) {
    // The field must fit the picture; a CONVERSION ON-unit may mend it.
    std::string checked(field.size(), ' ');
    // The check comes before any conversion and writes to a second string, which replaces the
    // field, so the target receives the mended text.
    ORXPCCQA(field.data(), &kCharacterKind, &source, checked.data(),
             reinterpret_cast<const PLI_KIND_RECORD *>(item), nullptr);
    field = std::move(checked);
  }
  if (item->code == kPictureItem) {
    get_picture(request, item, field);
  } else if (graphic_item) {
    // The width is passed in graphic characters, while the field holds twice as many bytes.
    pli::graphic_to_target(field.data(), static_cast<uint32_t>(item->width), t);
  } else if (item->code == kFixedFloat && type <= 2) {
    // As on PUT, the item doubles as a kind record, here for the source, so the conversion knows
    // how the characters are to be read.
    const auto *kind = reinterpret_cast<const PLI_KIND_RECORD *>(item);
    if (type == PLI_TYPE_FIXED_BIN)
      ORXPCCN(field.data(), kind, &source, t.address, t.type);
    else if (type == PLI_TYPE_FIXED_DEC)
      ORXPCCD(field.data(), kind, &source, t.address, t.type);
    else
      ORXPCTHF(field.data(), kind, &source, t.address, t.type);
  } else if (item->code == kFixedFloat && type >= 8) {
    // The field is an arithmetic constant scaled by the item's d.
    pliConstantToTarget(field.data(), reinterpret_cast<const PLI_DESCRIPTOR *>(item), t.address,
                        t.type, t.string);
  } else if (item->code == kCharacterItem && (item->flags & 0xC0) == 0x40) {
    // Blanks around the digits are removed: "  101 " has its first digit at 2 and its last at 4,
    // giving the 3 characters "101". An all-blank field becomes an empty bit string. Blanks
    // between digits stay and are left to the conversion.
    const size_t first = field.find_first_not_of(' ');
    const std::string bits = first == std::string::npos
                                 ? std::string()
                                 : field.substr(first, field.find_last_not_of(' ') - first + 1);
    const PLI_DESCRIPTOR b = pli::character_descriptor(static_cast<uint32_t>(bits.size()));
    ORXPCCBA(bits.data(), &kCharacterKind, &b, t.address, &target_kind, t.string);
  } else if (type <= 7) {
    ORXPCCAA(field.data(), &kCharacterKind, &source, t.address, t.type);
  } else if (type == 9) {
    ORXPCCBA(field.data(), &kCharacterKind, &source, t.address, &target_kind, t.string);
  } else {
    ORXPCCCA(field.data(), &kCharacterKind, &source, t.address, &target_kind, t.string);
  }
  // On input an item is counted only after its conversion, so a field that ended the statement is
  // not included.
  count_item(request);
}

} // extern "C"
