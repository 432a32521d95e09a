// Item descriptors: the descriptor text of a COBOL item decoded into the
// operand form of the COBOL data routines, and the preparation of operands.
#include "cob_eval.hpp"
#include "readers/type_records.hpp"

#include <cstring>

// The text is copied into a new string. strnlen stops at the first NUL or at item->length,
// whichever comes first, so an entry whose text fills its length without a terminator is not read
// past its end. An entry with null bytes gives an empty string, which the descriptor functions
// below treat as neither 'C' nor 'K'.
std::string cob_item_text(const void *entry) {
  const auto *item = static_cast<const Pattern_Text_Type *>(entry);
  if (item->bytes == nullptr)
    return std::string();
  const auto *text = reinterpret_cast<const char *>(item->bytes);
  return std::string(text, strnlen(text, item->length));
}

// For callers that want the entry alone: the final type that cob_resolve_alias also reports is
// dropped here.
const void *cob_entry(DbgTypeId type) {
  DbgTypeId final_type;
  return cob_resolve_alias(type, &final_type);
}

namespace {

// The end of a literal of a condition's value list that starts at P: past its closing quote
// (a doubled quote stands for one), or at the next comma, colon or semicolon.
const char *literal_end(const char *p) {
  if (*p == '\'' || *p == '"') {
    const char quote = *p++;
    for (; *p != '\0'; ++p)
      if (*p == quote) {
        if (p[1] != quote)
          return p + 1;
        // Together with the loop's own step this passes both quotes of a doubled pair: in 'a''b'
        // the scan goes from the second quote straight to b, and the literal ends after the last
        // quote.
        ++p;
      }
    // A quoted literal without a closing quote ends at the terminator, so the scan stays inside
    // the text.
    return p;
  }
  while (*p != '\0' && *p != ',' && *p != ':' && *p != ';')
    ++p;
  return p;
}

// The value list of a condition name, "v" and its literals, up to the ';' that ends the
// attributes; answers where the list ends.
const char *condition_values(const char *p, CobAttributes &a) {
  // Each entry becomes a pair of texts, the second empty when there is no range. From 1:5,'A';
  // come the pairs "1" with "5", and 'A' with an empty text. The quotes stay in the stored text,
  // because literal_end counts them as part of the literal.
  a.condition = true;
  while (*p != '\0' && *p != ';') {
    const char *end = literal_end(p);
    std::string low(p, end), high;
    p = end;
    if (*p == ':') {
      end = literal_end(++p);
      high.assign(p, end);
      p = end;
    }
    a.values.emplace_back(std::move(low), std::move(high));
    // A comma leads to the next literal and a ';' ends the loop through its condition. Anything
    // else, such as a stray character after a closing quote, stops the list here, so the loop
    // cannot go round without moving forward.
    if (*p == ',')
      ++p;
    else if (*p != ';')
      break;
  }
  return p;
}

} // namespace

// Attributes exist only in a descriptor that begins with '@', and they run to the first ';'
// outside a value list. From "@j1H;Cx10" come justification_stated, justified and host. A null
// descriptor, or one without '@', gives the default attributes. Letters that are not known here
// are passed over.
CobAttributes cob_desc_attributes(const char *desc) {
  CobAttributes a;
  if (desc == nullptr || *desc != '@')
    return a;
  for (const char *p = desc + 1; *p != '\0' && *p != ';'; ++p) {
    if (*p == 'v') {
      // The value list ends the attributes: its literals are not attribute letters.
      p = condition_values(p + 1, a);
      break;
    }
    if (*p == 'j') {
      // A 'j' is recorded as stated even when no 0 or 1 follows, so the two flags below can both
      // stay false. The digit itself is not skipped; the next turn of the loop passes over it, as
      // it matches no letter.
      a.justification_stated = true;
      if (p[1] == '1')
        a.justified = true;
      else if (p[1] == '0')
        a.not_justified = true;
    } else if (*p == 'H') {
      a.host = true;
    }
  }
  return a;
}

// Answers a pointer into the caller's own text, so that text must outlive the result. "@H;Cx10"
// gives "Cx10". Null gives an empty string, which lets callers look at d[0] without a test of
// their own.
const char *cob_skip_attributes(const char *desc) {
  if (desc == nullptr)
    return "";
  if (*desc != '@')
    return desc;
  // A condition's literals may hold a ';' of their own.
  const char *p = desc + 1;
  // Quoted literals are jumped as a whole: in "@v'A;B';Cx1" the ';' between A and B is passed and
  // the one after the closing quote ends the attributes. If no ';' follows, the result is the
  // empty rest of the text.
  while (*p != '\0' && *p != ';')
    p = *p == '\'' || *p == '"' ? literal_end(p) : p + 1;
  return *p == ';' ? p + 1 : p;
}

// Maps the item letter to a class number, 0 when there is none. The classes 1, 2, 16 and 17 are
// also slots that cob_reset_default_reps fills, so a change of grouping here has to be weighed
// against the representations that format_item accepts for each letter.
int cob_desc_class(const char *desc) {
  const char *d = cob_skip_attributes(desc);
  if (d[0] == 'K')
    return 8;
  if (d[0] != 'C')
    return 0;
  switch (d[1]) {
  case 'a':
  case 'c':
  case 'd':
  case 'p':
  case 'y':
  case 'z':
    return 1;
  case 'x':
  case 'w':
    return 2;
  case 'e':
  case 'f':
  case 'g':
  case 'h':
  case 'i':
  case 'j':
  case 'k':
  case 'l':
  case 'n':
  case 'o':
  case 'q':
    return 16;
  case 't':
    return 17;
  default:
    return 0;
  }
}

// N counts from 1. In "Cf7,2,6" the first number is 7, the second 2 and the third 6. A number that
// is absent, or does not start with a digit, reads as 0, so callers cannot tell a missing field
// from a zero one.
uint32_t cob_desc_number(const char *desc, int n) {
  const char *d = cob_skip_attributes(desc);
  const char *p = nullptr;
  // The numbers start after two characters for a 'C' descriptor and after three for a 'K' one.
  // Both tests make sure those characters exist before the pointer moves past them.
  if (d[0] == 'C' && d[1] != '\0')
    p = d + 2;
  else if (d[0] == 'K' && std::strlen(d) >= 3)
    p = d + 3;
  else
    return 0;
  // Each turn passes one comma, so N - 1 commas are skipped before the digits are read.
  for (int i = 1; i < n; ++i) {
    p = std::strchr(p, ',');
    if (p == nullptr)
      return 0;
    ++p;
  }
  uint32_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    value = value * 10 + static_cast<uint32_t>(*p - '0');
  return value;
}

// Builds the operand form from the descriptor alone, without touching the item's storage. The form
// is reset first, so nothing survives from an earlier use. The type code is a sum: "@H;Cf7,2"
// gives 1000 + COBT_ZONED + 2, for the host, the kind and the scale.
uint16_t cob_make_item_desc(const char *desc, uint32_t length_override, CobItemForm &form) {
  form = CobItemForm{};
  const CobAttributes a = cob_desc_attributes(desc);
  const char *d = cob_skip_attributes(desc);
  const uint16_t host = a.host ? 1000 : 0;
  form.desc.type = host;
  if (d[0] == 'K')
    return cob_file_description;
  if (d[0] != 'C')
    return cob_unsupported;
  // An overriding length selects a part of the item, and such a part is handled as plain, not
  // justified, text.
  const bool justified = length_override == 0 && a.justified;
  form.storage_length = length_override != 0 ? length_override : cob_desc_number(desc, 1);
  const auto scale = static_cast<uint16_t>(cob_desc_number(desc, 2));
  const auto length = static_cast<int32_t>(form.storage_length);
  switch (d[1]) {
  case 'a':
  case 'c':
  case 'd':
  case 'p':
  case 'x':
    form.desc.type += justified ? COBT_ALPHANUMERIC_JUST : COBT_ALPHANUMERIC;
    form.desc.start = 1;
    form.desc.length = length;
    form.working_size = form.storage_length;
    break;
  // The dbcs flag is set for both encodings, but the DBCS type codes are used for host items
  // alone. Other y and z items go to the data routines as alphanumeric.
  case 'y':
  case 'z':
    form.dbcs = true;
    if (a.host)
      form.desc.type += justified ? COBT_DBCS_JUST : COBT_DBCS;
    else
      form.desc.type += justified ? COBT_ALPHANUMERIC_JUST : COBT_ALPHANUMERIC;
    form.desc.start = 1;
    form.desc.length = length;
    form.working_size = form.storage_length;
    break;
  case 'e':
  case 'q':
  case 'g':
  case 'f':
    form.desc.type += COBT_ZONED + scale;
    form.working_size = 19;
    break;
  case 'h':
    form.desc.type += COBT_ZONED + scale;
    form.working_size = 19;
    // The sign of an h item stands in its first byte, so its digits begin one byte in.
    form.value_offset = 1;
    break;
  case 'i':
  case 'o':
    form.desc.type += COBT_BINARY_SIGNED + scale;
    form.working_size = 8;
    break;
  case 'j':
  case 'n':
    form.desc.type += COBT_BINARY_UNSIGNED + scale;
    form.working_size = 8;
    break;
  case 'k':
  case 'l':
    // Assigned, not added: the host's 1000 set above is dropped, so a packed item gets the same
    // code with or without the host attribute. The scale is still added.
    form.desc.type = COBT_PACKED + scale;
    form.working_size = 10;
    break;
  case 'w':
    // A storage length of 4 selects the short form and every other length the long one.
    form.desc.type += form.storage_length == 4 ? COBT_FLOAT_SHORT : COBT_FLOAT_LONG;
    form.working_size = 23;
    break;
  case 't':
    // As with packed items the host part is dropped, and here no scale is added either.
    form.desc.type = COBT_BINARY_UNSIGNED;
    form.working_size = 8;
    break;
  default:
    return cob_unsupported;
  }
  return cob_ok;
}

// A valid field has two decimal digits in each byte but the last, which holds a digit and then a
// sign of A to F. The bytes 12 3C pass; 12 34 fails because its last half-byte is a digit.
uint16_t cob_check_packed(const unsigned char *bytes, uint32_t length) {
  if (length == 0)
    return cob_bad_packed;
  // Written as i + 1 < length so that a one-byte field goes straight to the test of the last byte.
  for (uint32_t i = 0; i + 1 < length; ++i)
    if ((bytes[i] & 0x0F) > 9 || (bytes[i] & 0xF0) > 0x90)
      return cob_bad_packed;
  const unsigned char last = bytes[length - 1];
  if ((last & 0xF0) > 0x90 || (last & 0x0F) < 10)
    return cob_bad_packed;
  return cob_ok;
}

// Reverses in place by swapping from both ends; with an odd length the middle byte stays where it
// is.
void cob_reverse_bytes(unsigned char *bytes, uint32_t length) {
  for (uint32_t i = 0; i < length / 2; ++i)
    std::swap(bytes[i], bytes[length - 1 - i]);
}

// The result keeps the byte order of the input. With host false, FE FF signed becomes FE FF
// followed by six FF, which is still -2; with host true, FF FE lands in the last two bytes after
// six FF.
void cob_widen_binary(const unsigned char *bytes, uint32_t length, unsigned char out[8],
                      bool is_signed, bool host) {
  // The cut comes before the sign byte is chosen and before the copy, so the copy cannot run past
  // OUT.
  if (length > 8)
    length = 8;
  // The sign is in the most significant byte: the first for host order, the last otherwise. With
  // length 0 no byte is read and OUT becomes all zero.
  const unsigned char sign = length == 0 ? 0 : host ? bytes[0] : bytes[length - 1];
  std::memset(out, is_signed && sign >= 0x80 ? 0xFF : 0, 8);
  if (length != 0)
    std::memcpy(host ? out + 8 - length : out, bytes, length);
}

namespace {

// The two copies CobReadItemForCompare keeps until its next call.
std::vector<unsigned char> &storage_copy() {
  static std::vector<unsigned char> copy;
  return copy;
}
std::vector<unsigned char> &working_copy() {
  static std::vector<unsigned char> copy;
  return copy;
}

// Digits right-aligned after '0' fill in 18 bytes.
void zoned_work(std::vector<unsigned char> &work, const unsigned char *digits, uint32_t count) {
  work.assign(18, '0');
  // Of more than 18 digits the last 18 are kept. With five digits the result is thirteen '0' and
  // then the five.
  if (count > 18) {
    digits += count - 18;
    count = 18;
  }
  std::memcpy(work.data() + 18 - count, digits, count);
}

} // namespace

// On success the data pointer leads into one of the two static copies. The next call clears both,
// so a caller that needs two items at once must copy the first before it reads the second. DATA is
// not written when the call fails.
uint16_t cob_read_item_for_compare(const char *desc, uint32_t length_override, uint32_t address,
                                   const unsigned char **data) {
  std::vector<unsigned char> &stored = storage_copy();
  std::vector<unsigned char> &work = working_copy();
  stored.clear();
  work.clear();
  const CobAttributes a = cob_desc_attributes(desc);
  const char *d = cob_skip_attributes(desc);
  if (d[0] != 'C')
    return cob_unsupported;
  const uint32_t length = length_override != 0 ? length_override : cob_desc_number(desc, 1);
  // Tested before the buffer is sized. It also lets the cases below use length - 1 and the first
  // stored byte without checks of their own.
  if (length == 0 || length > 0xFFFFFF)
    return cob_unsupported;
  stored.resize(length);
  if (svc::read_exact(address, length, stored.data()) != 0)
    return cob_short_read;
  const unsigned char negative = a.host ? 0x10 : 0x40;
  switch (d[1]) {
  case 'a':
  case 'c':
  case 'd':
  case 'p':
  case 'x':
  case 'y':
  case 'z':
  // These kinds are handed over as stored, in their full length; the working copy stays empty.
  case 'w':
    *data = stored.data();
    return cob_ok;
  case 'f':
  case 'h': {
    // The separate sign is the first byte for h and the last for f; the other length - 1 bytes are
    // digits. Without the host attribute "12-" becomes sixteen '0', then '1', and then '2' with
    // 0x40 set, that is 0x72.
    const bool leading = d[1] == 'h';
    zoned_work(work, stored.data() + (leading ? 1 : 0), length - 1);
    const unsigned char sign = leading ? stored[0] : stored[length - 1];
    if (sign == (a.host ? 0x60 : '-'))
      work[17] |= negative;
    break;
  }
  case 'e':
  case 'q':
    // The last digit stays last after the alignment, so a sign carried in it needs no move.
    zoned_work(work, stored.data(), length);
    break;
  case 'g':
    zoned_work(work, stored.data(), length);
    if (length <= 18) {
      // The sign moves from the first digit to the last.
      const size_t first = 18 - length;
      // Traced for -12 stored as 71 32: the last byte becomes 32 | 70 = 72, and the first digit
      // takes the zone of its neighbour, 71 to 31. With a single digit the first is also the last,
      // so there is no zone to repair.
      work[17] |= stored[0] & 0xF0;
      if (length > 1)
        work[first] = static_cast<unsigned char>((work[first] & 0x0F) | (stored[1] & 0xF0));
    }
    break;
  case 'i':
  case 'j':
  case 'n':
  case 'o':
  case 't':
    work.resize(8);
    // The letters i and o are signed; j, n and t are filled with zeros whatever their top bit is.
    cob_widen_binary(stored.data(), length, work.data(), d[1] == 'i' || d[1] == 'o', a.host);
    break;
  case 'k':
  case 'l':
    if (cob_check_packed(stored.data(), length) != 0)
      return cob_bad_packed;
    // The work area has ten bytes, and the offset 10 - length below would wrap for a longer field.
    if (length > 10)
      return cob_unsupported;
    work.assign(10, 0);
    // Right-aligned after zero bytes, which are leading zeros in packed form: a three-byte field
    // fills the last three bytes.
    std::memcpy(work.data() + 10 - length, stored.data(), length);
    break;
  default:
    return cob_unsupported;
  }
  *data = work.data();
  return cob_ok;
}

// Turns an evaluated value into a descriptor and data bytes in the forms cob_make_item_desc uses
// for items. Start and length stay 0 except for text. DESC is already reset when a call fails, so
// its content counts only with cob_ok.
uint16_t cob_prepare_value(const CobValue &value, CobItemDesc &desc,
                           std::vector<unsigned char> &data) {
  desc.start = 0;
  desc.length = 0;
  std::vector<unsigned char> read;
  // Points at whichever vector holds the bytes, so bytes the value already owns are used in place.
  const std::vector<unsigned char> *source = &read;
  DbgTypeId type = value.type;
  switch (value.kind) {
  case cob_memory: {
    const uint32_t size = cob_type_size(type);
    read.resize(size);
    // A size of 0 means that cob_type_size knows no size for the type; it is answered like a
    // failed read.
    if (size == 0 || svc::read_exact(value.address, size, read.data()) != 0)
      return cob_short_read;
    break;
  }
  case cob_register:
    if (cob_register_bytes(value.reg, read) != 0)
      return cob_unsupported;
    break;
  case cob_bytes:
    source = &value.bytes;
    break;
  default:
    return cob_unsupported;
  }
  // A primitive pointer is handled as an unsigned 32-bit number, and so is prim_address a few
  // lines down.
  uint32_t number = is_prim_pointer(type) ? prim_uint32 : type.index;
  if (!is_primitive(type))
    return cob_unsupported;
  if (number == prim_address)
    number = prim_uint32;
  const std::vector<unsigned char> &bytes = *source;
  // Copies at most WIDTH bytes into a zeroed four-byte buffer, so a source that is too short is
  // filled with zeros and not read past its end. Callers pass a width of 1, 2 or 4.
  auto widen = [&](const std::vector<unsigned char> &from, uint32_t width, bool is_signed) {
    unsigned char b[4] = {};
    std::memcpy(b, from.data(), std::min<size_t>(from.size(), width));
    data.resize(8);
    cob_widen_binary(b, width, data.data(), is_signed, false);
  };
  switch (number) {
  case prim_uint8:
  case prim_uint16:
  case prim_uint32:
    desc.type = COBT_BINARY_UNSIGNED;
    widen(bytes, number == prim_uint8 ? 1 : number == prim_uint16 ? 2 : 4, false);
    return cob_ok;
  case prim_int32:
    desc.type = COBT_BINARY_SIGNED;
    widen(bytes, 4, true);
    return cob_ok;
  case prim_hex: {
    uint32_t v = 0;
    const uint16_t status =
        cob_hex_to_integer(bytes.data(), static_cast<uint32_t>(bytes.size()), &v, prim_uint32);
    if (status != 0)
      return status;
    std::vector<unsigned char> four(4);
    std::memcpy(four.data(), &v, 4);
    desc.type = COBT_BINARY_UNSIGNED;
    widen(four, 4, false);
    return cob_ok;
  }
  // The first character is the sign and the rest are digits. "-125" becomes fifteen '0', then '1',
  // '2' and '5' with 0x40 set, which is 0x75.
  case prim_number_text: {
    desc.type = COBT_ZONED;
    const bool minus = !bytes.empty() && bytes[0] == '-';
    const uint32_t digits = bytes.empty() ? 0 : static_cast<uint32_t>(bytes.size()) - 1;
    // Refused here because zoned_work would silently drop the leading digits.
    if (digits > 18)
      return cob_unsupported;
    zoned_work(data, bytes.data() + 1, digits);
    if (minus)
      data[17] |= 0x40;
    return cob_ok;
  }
  case prim_float8:
    desc.type = COBT_FLOAT_LONG;
    data = bytes;
    data.resize(8, 0);
    return cob_ok;
  case prim_dbcs_text:
  case prim_text:
  case prim_zero_text:
    desc.type = COBT_ALPHANUMERIC;
    desc.start = 1;
    desc.length = static_cast<int32_t>(bytes.size());
    data = bytes;
    // An empty text still gets one byte, so the data has an address to pass on, while desc.length
    // stays 0.
    if (data.empty())
      data.push_back(0);
    return cob_ok;
  default:
    return cob_unsupported;
  }
}

namespace {

enum Group { g_text, g_dbcs, g_number, g_hex, g_pointer, g_none };

// The pointer test comes first, before the index is compared with the plain types. The number
// types listed are ones that cob_prepare_value can prepare; others, such as prim_int8 or
// prim_float4, give g_none on the right.
Group right_group(DbgTypeId right) {
  if (is_prim_pointer(right))
    return g_pointer;
  switch (right.index) {
  case prim_text:
  case prim_zero_text:
    return g_text;
  case prim_dbcs_text:
    return g_dbcs;
  case prim_int32:
  case prim_uint8:
  case prim_uint16:
  case prim_uint32:
  case prim_number_text:
  case prim_float8:
    return g_number;
  case prim_hex:
    return g_hex;
  default:
    return g_none;
  }
}

bool is_number_type(uint32_t n) {
  switch (n) {
  case prim_int8:
  case prim_int16:
  case prim_int32:
  case prim_uint8:
  case prim_uint16:
  case prim_uint32:
  case prim_number_text:
  case prim_float4:
  case prim_float8:
  case prim_float10:
    return true;
  default:
    return false;
  }
}

} // namespace

// Decides from the two types alone whether they may be compared; no storage is read.
// cob_wrong_kind means the right side does not suit the left, cob_unsupported that the left side
// cannot be compared. An alias on the left is not followed and ends as cob_unsupported.
uint16_t cob_check_compare(DbgTypeId left, DbgTypeId right) {
  const Group g = is_primitive(right) ? right_group(right) : g_none;
  // g_none appears in no list passed here, so a right side without a group fails for every left
  // side.
  auto need = [&](std::initializer_list<Group> ok) -> uint16_t {
    for (Group x : ok)
      if (x == g)
        return cob_ok;
    return cob_wrong_kind;
  };
  if (!is_primitive(left)) {
    const void *entry = nullptr;
    if (svc::type_entry(left, &entry) != 0)
      return cob_service_failed;
    if (entry == nullptr)
      return cob_no_memory;
    // A pointer may be compared with another pointer, a number or a hexadecimal literal. The same
    // rule holds for a primitive pointer further down.
    if (entry_kind(entry) == entry_pointer)
      return need({g_pointer, g_number, g_hex});
    if (entry_kind(entry) != entry_item)
      return cob_unsupported;
    const std::string text = cob_item_text(entry);
    const char *d = cob_skip_attributes(text.c_str());
    if (d[0] != 'C')
      return cob_wrong_kind;
    switch (d[1]) {
    case 'a':
    case 'c':
    case 'd':
    case 'p':
    case 'x':
      return need({g_text});
    case 'y':
    case 'z':
      return need({g_dbcs});
    case 'e':
    case 'f':
    case 'g':
    case 'h':
    case 'q':
    case 'i':
    case 'o':
    case 'j':
    case 'n':
    case 'w':
    case 'k':
    case 'l':
      return need({g_number});
    case 't':
      return need({g_hex});
    default:
      return cob_unsupported;
    }
  }
  if (is_prim_pointer(left))
    return need({g_pointer, g_number, g_hex});
  if (left.index == prim_hex)
    return need({g_hex});
  if (left.index == prim_text || left.index == prim_zero_text)
    return need({g_text});
  if (left.index == prim_dbcs_text)
    return need({g_dbcs});
  if (is_number_type(left.index))
    return need({g_number});
  return cob_unsupported;
}

// Answers the size in bytes, or 0 when it is not known; callers must treat 0 as a failure. Sizes
// of primitive pointers depend on cob().mode, so a run's prologue has to have set the mode first.
uint32_t cob_type_size(DbgTypeId type) {
  // The limit ends a chain of aliases or scaled types that leads back to itself; after 64 steps
  // the size counts as unknown.
  for (int hops = 0; hops < 64; ++hops) {
    if (is_primitive(type)) {
      const uint32_t n = type.index;
      // Bits 5 and 6 choose the pointer size: 0x20 gives 2 bytes in mode 1 and 4 otherwise, 0x40
      // gives 4 or 6, and both bits together give 6 in either mode.
      if (n >= 0x80 && (n & 0x60) != 0) {
        const bool mode1 = cob().mode == 1;
        switch (n & 0x60) {
        case 0x20:
          return mode1 ? 2 : 4;
        case 0x40:
          return mode1 ? 4 : 6;
        default:
          return 6;
        }
      }
      switch (n) {
      case prim_int8:
      case prim_uint8:
        return 1;
      case prim_int16:
      case prim_uint16:
        return 2;
      case prim_int32:
      case prim_uint32:
      case prim_float4:
        return 4;
      case prim_float8:
        return 8;
      case prim_float10:
        return 16;
      default:
        return 0;
      }
    }
    const void *entry = nullptr;
    if (svc::type_entry(type, &entry) != 0 || entry == nullptr)
      return 0;
    switch (entry_kind(entry)) {
    case entry_array:
      return static_cast<const Array_Type *>(entry)->byte_size;
    case entry_length:
      return static_cast<const Length_Type *>(entry)->length.value;
    case entry_item:
      return cob_desc_number(cob_item_text(entry).c_str(), 1);
    case entry_pointer:
      return (static_cast<const Pointer_Type *>(entry)->flags & 0x03) != 0 ? 4 : 2;
    // A scaled type has the size of its base, so the loop goes on with that type, as it does for
    // an alias.
    case entry_scaled:
      type = static_cast<const Scaled_Type *>(entry)->base_type;
      continue;
    case entry_alias:
      type = static_cast<const User_Type *>(entry)->target_type;
      continue;
    case entry_sized:
      return static_cast<const Sized_Name_Type *>(entry)->value;
    case entry_group:
      return static_cast<const Structure_Type *>(entry)->byte_size;
    default:
      return 0;
    }
  }
  return 0;
}
