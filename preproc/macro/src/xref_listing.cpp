// The attribute and cross-reference listing of one dictionary: every name in ascending order
// with its declaration, attributes, references and sets.
#include "macro_dictionary.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pp::macro {
namespace {

// Lists one dictionary: gathers the entries from its hash chains, sorts them by name and prints
// declaration place, name, attributes, references and sets for them. Output goes through Line,
// which fills the run's shared print line and hands it to ZAMKPRNT. The reference records live in
// a separate table named in the dictionary header. Once the names are printed, that table is
// detached and freed, so a second listing of the dictionary would show no references.
MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }

// Reference record: statement, position, flags, next.
enum : int32_t { XR_STATEMENT = 0, XR_POSITION = 4, XR_FLAGS = 8, XR_NEXT = 12 };
enum : uint8_t { XR_SET = 0x80, XR_DECLARATION = 0x40 };
// These bits are tested in DE_ATTR1, and the A3 bits below in DE_ATTR2: the digit in the names
// runs one ahead of the field's.
enum : uint8_t { A2_EXTERNAL = 0x80, A2_IMPLICIT = 0x40, A2_SCAN = 0x20, A2_NOSCAN = 0x10 };
enum : uint8_t { A3_PARAMETER = 0x80, A3_EXPLICIT = 0x01 };

// Columns count from 0 and AREA_END is exclusive. "Refs: " takes 46 to 51, which is why the
// references start at 52.
enum : int32_t { ATTRIBUTES_FROM = 46, REFERENCES_FROM = 52, AREA_END = 80 };

// Keeps just a column and a used mark; the text itself sits in the run's print_line. Two Line
// objects alive together would overwrite each other, and constructing one blanks the buffer.
class Line {
public:
  Line() { clear(); }
  void clear() {
    std::memset(run().print_line, ' ', sizeof run().print_line);
    used_ = false;
    at_ = ATTRIBUTES_FROM;
  }
  // Text is cut at the end of print_line. COLUMN must lie inside the buffer, because the
  // subtraction is unsigned. The word position at_ stays as it was.
  void put(int32_t column, std::string_view text) {
    std::memcpy(run().print_line + column, text.data(),
                std::min<size_t>(text.size(), sizeof run().print_line - column));
    used_ = true;
  }
  // Prints nothing when no text was put since the last clear, so callers may call it freely
  // without producing blank lines.
  void print() {
    if (!used_)
      return;
    run().carriage_control = 1;
    ZAMKPRNT();
    clear();
  }
  // A word in the area from FROM to column 80: never split; a full line is printed first.
  void word(std::string_view text, int32_t from) {
    if (at_ < from)
      at_ = from;
    // The trailing blank counts towards the width. From column 52, five-character words fill 52 to
    // 76; a sixth would end at 82, past 80, and opens a new line. A word too long for the area is
    // still placed when it comes first.
    if (at_ > from && at_ + static_cast<int32_t>(text.size()) > AREA_END) {
      print();
      at_ = from;
    }
    put(at_, text);
    at_ += static_cast<int32_t>(text.size());
  }
  // "Refs: " and "Sets: " start a line of their own.
  void heading(std::string_view text) {
    print();
    at_ = ATTRIBUTES_FROM;
    word(text, ATTRIBUTES_FROM);
  }

private:
  bool used_ = false;
  int32_t at_ = ATTRIBUTES_FROM;
};

std::string decimal(int64_t value) { return std::to_string(value); }

// In line-file style the position packs two numbers: the low 20 bits are printed first, then the
// upper bits plus one. Position 0x200005 becomes "5.3".
std::string place(int32_t statement, int32_t position) {
  if (!drv().line_file_style)
    return decimal(statement);
  return decimal(position & 0xFFFFF) + "." + decimal((position >> 20) + 1);
}

struct Name {
  int32_t offset;
  std::string key; // the name padded to 100
};

} // namespace

void listCrossReference(int16_t dictionary, bool procedure) {
  MACRO_DRIVER_STATE &d = drv();
  const int16_t xref = load<int16_t>(ZAMKUTR(dictionary, DH_XREF_TABLE));
  Line line;
  ++d.pending_ejects;
  std::vector<Name> names;
  // The header holds 128 chain heads of four bytes; offset 0 ends a chain.
  for (int32_t bucket = 0; bucket < 128; ++bucket)
    for (int32_t at = load<int32_t>(ZAMKUTR(dictionary, DH_CHAINS + bucket * 4)); at != 0;
         at = load<int32_t>(ZAMKUTR(dictionary, at + DE_NEXT))) {
      const uint8_t *e = ZAMKUTR(dictionary, at);
      std::string key(reinterpret_cast<const char *>(e + DE_NAME), e[DE_NAME_LENGTH]);
      key.resize(100, ' ');
      names.push_back({at, std::move(key)});
    }
  if (names.empty())
    return;
  // Bytes compare as unsigned, with short names padded by blanks. Equal keys would keep their
  // chain order.
  std::stable_sort(names.begin(), names.end(),
                   [](const Name &a, const Name &b) { return a.key < b.key; });
  d.in_xref = 1;
  const bool global = dictionary == run().global_dictionary;
  for (const Name &n : names) {
    const uint8_t *e = ZAMKUTR(dictionary, n.offset);
    uint8_t kind = e[DE_KIND];
    const uint8_t a2 = e[DE_ATTR1], a3 = e[DE_ATTR2], a4 = e[DE_ATTR3];
    const bool external = a2 & A2_EXTERNAL;
    // An external name takes its kind from the global entry that its location points to. With
    // location 0 it keeps its own kind.
    if (external && !global && run().global_dictionary != 0) {
      const int32_t stands_for = load<int32_t>(e + DE_LOCATION);
      if (stands_for != 0)
        kind = ZAMKUTR(run().global_dictionary, stands_for)[DE_KIND];
    }
    const bool implicit = a2 & A2_IMPLICIT;
    const bool builtin = kind & DK_BUILTIN, label = kind & DK_LABEL;
    const bool parameter = (kind & DK_PARAMETER) || (a3 & A3_PARAMETER);
    std::vector<int32_t> records;
    // Without a reference table the offsets in DE_XREF have nothing to point into, so they are
    // ignored and the name is listed with no records.
    if (xref != 0)
      for (int32_t r = load<int32_t>(e + DE_XREF); r != 0;
           r = load<int32_t>(ZAMKUTR(xref, r + XR_NEXT)))
        records.push_back(r);
    auto flags = [&](int32_t r) { return ZAMKUTR(xref, r + XR_FLAGS)[0]; };
    auto where = [&](int32_t r) {
      return place(load<int32_t>(ZAMKUTR(xref, r + XR_STATEMENT)),
                   load<int32_t>(ZAMKUTR(xref, r + XR_POSITION)));
    };

    // Declaration column.
    const bool marked = (builtin && !(a4 & 0x80)) || (parameter && !(a3 & A3_EXPLICIT)) ||
                        (label && !(a4 & 0x40)) || (procedure && external && !(a4 & 0x20));
    // The first case that fits decides: asterisks for an implicit name, pluses for a marked one,
    // then the place of a record, and zero when there are no records.
    std::string declared;
    if (implicit) {
      declared = "*******";
    } else if (marked) {
      declared = "+++++++";
    } else if (!records.empty()) {
      int32_t chosen = records.front();
      // For other names the first record counts as the declaration. Built-ins, parameters and
      // labels take the first record flagged as one, or the last record if none is flagged.
      if (builtin || parameter || label) {
        chosen = records.back();
        for (const int32_t r : records)
          if (flags(r) & XR_DECLARATION) {
            chosen = r;
            break;
          }
      }
      declared = where(chosen);
    } else {
      declared = d.line_file_style ? "0.0" : "0";
    }
    if (d.line_file_style) {
      // Lines the dots up in column 8: "12.1" has its dot at index 2 and starts in column 6. The
      // first number has at most 7 digits (1048575), so the start column is at least 1.
      const auto dot = declared.find('.');
      if (dot == std::string::npos)
        line.put(5, declared); // the markers start in column 4 after two blanks
      else
        line.put(static_cast<int32_t>(8 - dot), declared.substr(0, 11));
    } else {
      line.put(1, declared.substr(0, 11));
    }

    // Name; a long one stands alone on its line.
    const std::string_view name(reinterpret_cast<const char *>(e + DE_NAME), e[DE_NAME_LENGTH]);
    line.put(14, name);
    // The name starts in column 14, so 32 characters would reach column 46, where the attributes
    // begin. With 31 one blank remains between them.
    if (name.size() >= 32)
      line.print();

    // Attributes.
    if (kind & DK_DIMENSION) {
      // An EXTERNAL array's bounds are those of the global entry it stands for.
      const ArrayShape shape = arrayShape(dictionary, n.offset);
      // The bounds are built into one string because word() keeps a string on one line.
      std::string dim = "DIM(";
      for (int i = 0; i < shape.count; ++i) {
        if (i > 0)
          dim += ",";
        if (shape.star)
          dim += "*";
        else
          dim += decimal(shape.lower[i]) + ":" + decimal(shape.upper[i]);
      }
      line.word(dim + ") ", ATTRIBUTES_FROM);
    }
    const bool fixed = kind & DK_FIXED, character = kind & DK_CHARACTER;
    if (kind & DK_PROCEDURE) {
      line.word("PROCEDURE ", ATTRIBUTES_FROM);
    } else if (parameter) {
      line.word("PARAMETER ", ATTRIBUTES_FROM);
      line.word(fixed ? "FIXED " : "CHARACTER ", ATTRIBUTES_FROM);
    } else if (fixed) {
      line.word("FIXED ", ATTRIBUTES_FROM);
    } else if (character) {
      line.word("CHARACTER ", ATTRIBUTES_FROM);
    } else if (builtin) {
      line.word("BUILTIN ", ATTRIBUTES_FROM);
    } else if (label) {
      line.word("LABEL ", ATTRIBUTES_FROM);
    }
    if (fixed || character) {
      if (external)
        line.word("EXTERNAL ", ATTRIBUTES_FROM);
      // Arrays get no scan attribute. NOSCAN is tested before SCAN, and RESCAN stands for neither
      // bit being set.
      if (!(kind & DK_DIMENSION))
        line.word((a2 & A2_NOSCAN) ? "NOSCAN "
                  : (a2 & A2_SCAN) ? "SCAN "
                                   : "RESCAN ",
                  ATTRIBUTES_FROM);
    }
    line.print();

    // References, then sets.
    size_t first = 0;
    // The first record of an ordinary declared variable is already shown as its declaration. An
    // implicit name has none, so its first record stays among the references.
    if (!implicit && !builtin && !parameter && !label && !records.empty())
      first = 1;
    line.heading("Refs: ");
    bool declaration_skipped = false;
    for (size_t i = first; i < records.size(); ++i) {
      const uint8_t f = flags(records[i]);
      if ((f & XR_DECLARATION) && !declaration_skipped) {
        declaration_skipped = true;
        continue;
      }
      // A record directly before a set is left out of the references. An implicit name with
      // records 5, 7 and a set at 7 lists 5 under Refs and 7 under Sets.
      const bool followed_by_set = i + 1 < records.size() && (flags(records[i + 1]) & XR_SET);
      if (!(f & XR_SET) && !followed_by_set)
        line.word(where(records[i]) + " ", REFERENCES_FROM);
    }
    line.print();
    line.heading("Sets: ");
    // Runs over the full list again, so a first record skipped above still appears here if it is a
    // set.
    for (const int32_t r : records)
      if (flags(r) & XR_SET)
        line.word(where(r) + " ", REFERENCES_FROM);
    line.print();
  }
  d.in_xref = 0;
  if (xref != 0) {
    // The header is cleared and the tail entry dropped before the table is freed, so neither still
    // refers to the freed table number.
    store<int16_t>(ZAMKUTR(dictionary, DH_XREF_TABLE), 0);
    run().xref_tails.erase(xref);
    ZAMKUFLB(xref);
  }
}

} // namespace pp::macro

extern "C" void ZAMKXREF(int16_t dictionary) {
  // A dictionary listed in any pass but 1 counts as a procedure's, which makes external names
  // eligible for the plus marks.
  pp::macro::listCrossReference(dictionary, pp::macro::currentRun()->current_pass != 1);
}
