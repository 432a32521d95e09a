// wcasm's and wcdump's text: one record per line, operators, forms and fields named.
#include "wctools/text.h"

#include "wcode/profile.h"

#include <cctype>
#include <charconv>
#include <sstream>

namespace wcb {
namespace {

struct Token {
  std::string key;   // "field" of field=value, or empty
  std::string value; // raw value text
};

// Tests r.ptr as well as r.ec, because from_chars stops without an error at the first character
// that is no digit: "1g" would otherwise pass as 1. "0aff" gives the bytes 0a and ff; an odd count
// of digits fails, and an empty text succeeds with no bytes. After a failure out may hold the
// pairs read so far.
bool parse_hex(std::string_view s, Bytes &out) {
  if (s.size() % 2)
    return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    unsigned v = 0;
    auto r = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + i + 2)
      return false;
    out.push_back(static_cast<uint8_t>(v));
  }
  return true;
}

// High half first, in lower case, so that parse_hex reads the result back to the same bytes: 0x4f
// becomes "4f".
std::string hex(const uint8_t *p, size_t n) {
  static const char *digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// Splits a line into words; quoted texts keep their blanks and escapes.
bool split(const std::string &line, std::vector<std::string> &words) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
      ++i;
    // A '#' begins a comment only where a word would begin; inside a word it is kept as a plain
    // character.
    if (i >= line.size() || line[i] == '#')
      break;
    std::string w;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
      // Quotes may open in the middle of a word, so name="a b" stays one word. The quotes are
      // copied too, because unquote looks for them later.
      if (line[i] == '"') {
        w += line[i++];
        // A backslash is copied together with the character after it, so an escaped quote does not
        // end the text.
        while (i < line.size() && line[i] != '"') {
          if (line[i] == '\\' && i + 1 < line.size())
            w += line[i++];
          w += line[i++];
        }
        // The line ended before the closing quote. run reports this as unterminated text.
        if (i >= line.size())
          return false;
      }
      w += line[i++];
    }
    words.push_back(w);
  }
  return true;
}

// Needs both quotes, so callers also use it to tell a quoted text from a number. \n becomes a
// newline, \xHH one byte, and any other escaped character stands for itself: "A\x42" gives AB. An
// empty pair of quotes succeeds with an empty text.
bool unquote(std::string_view v, std::string &out) {
  if (v.size() < 2 || v.front() != '"' || v.back() != '"')
    return false;
  out.clear();
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    if (v[i] != '\\') {
      out += v[i];
      continue;
    }
    ++i;
    if (v[i] == 'n')
      out += '\n';
    else if (v[i] == 'x' && i + 2 < v.size()) {
      out += static_cast<char>(std::stoi(std::string(v.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else
      out += v[i];
  }
  return true;
}

// Turns the text into a unit one line at a time: run cuts a line into words, line_ picks the
// handler for its first word, and the handlers pass records, options and data to b_. Since b_ and
// stream_ live on between lines, a "file" line or a $name affects the lines after it.
class Assembler {
public:
  bool run(const std::string &text, UnitFiles &files, std::string &error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      // Counts blank and comment lines too, so that the number in a message matches the source
      // text.
      ++number;
      std::vector<std::string> words;
      if (!split(line, words)) {
        error = "line " + std::to_string(number) + ": unterminated text";
        return false;
      }
      if (words.empty())
        continue;
      if (!line_(words, error)) {
        error = "line " + std::to_string(number) + ": " + error;
        return false;
      }
    }
    // The caller's files are assigned only here, so a line that fails leaves them as they were.
    files = b_.finish();
    return true;
  }

private:
  UnitBuilder b_;
  // The stream that records and raw data go to. Text without a "file" line is written to WH.
  Stream stream_ = WH;

  // Reads a number or a name that stands for one: $ asks the builder for a symbol, % for a label,
  // & for a type. A mark with nothing after it falls through and fails as a bad number. On success
  // error is left untouched, which directive_ and options_ count on when they test error.empty().
  bool number_(const std::string &v, int64_t &out, std::string &error) {
    if (v.size() > 1 && v[0] == '$') {
      out = b_.symbol(v.substr(1));
      return true;
    }
    if (v.size() > 1 && v[0] == '%') {
      out = b_.label(v.substr(1));
      return true;
    }
    if (v.size() > 1 && v[0] == '&') {
      out = b_.type(v.substr(1));
      return true;
    }
    std::string_view s = v;
    bool neg = !s.empty() && s[0] == '-';
    if (neg)
      s.remove_prefix(1);
    int base = 10;
    // The sign is already removed here, so -0x10 is read as 16 in base 16 and then negated to -16.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
      base = 16;
      s.remove_prefix(2);
    }
    uint64_t u = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), u, base);
    // from_chars reads no sign into an unsigned value, so a second minus fails here, as do
    // trailing characters and a value of more than 64 bits.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
      error = "bad number " + v;
      return false;
    }
    out = neg ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
    return true;
  }

  // Directives match on their first word and mostly on their word count too. A line such as "auto"
  // alone matches none of them and ends in record_, which reports an unknown record.
  bool line_(const std::vector<std::string> &w, std::string &error) {
    const std::string &head = w[0];
    if (head == "auto" && w.size() == 2) {
      b_.auto_layout = w[1] != "off";
      return true;
    }
    if (head == "pad" && w.size() == 2 && w[1] == "wh") {
      b_.pad_last_wh_block = true;
      return true;
    }
    if (head == "file" && w.size() == 2) {
      if (w[1] == "wh")
        stream_ = WH;
      else if (w[1] == "wi")
        stream_ = WI;
      else if (w[1] == "w")
        stream_ = W;
      else if (w[1] != "ws") {
        error = "unknown file " + w[1];
        return false;
      }
      return true;
    }
    if ((head == "raw" || head == "ws") && w.size() == 2) {
      Bytes bytes;
      std::string text;
      // x"..." holds hex bytes and a plain quoted text holds its own characters, so x"4142" and
      // "AB" give the same two bytes.
      if (w[1].size() > 2 && w[1][0] == 'x' && unquote(w[1].substr(1), text)) {
        if (!parse_hex(text, bytes)) {
          error = "bad hex";
          return false;
        }
      } else if (unquote(w[1], text)) {
        bytes.assign(text.begin(), text.end());
      } else {
        error = "bad data " + w[1];
        return false;
      }
      if (head == "raw")
        b_.raw(stream_, bytes);
      else
        b_.ws_raw(bytes);
      return true;
    }
    if (head == "options")
      return options_(w, error);
    if (head == "title" || head == "library" || head == "codeseg" || head == "dataseg")
      return directive_(w, error);
    return record_(w, error);
  }

  // title "TEXT" | library "NAME" | codeseg index=N name="NAME"
  // | dataseg index=N name="NAME" [class="CLASS"] [align=N]
  bool directive_(const std::vector<std::string> &w, std::string &error) {
    const std::string &head = w[0];
    std::string text;
    if (head == "title" || head == "library") {
      if (w.size() != 2 || !unquote(w[1], text)) {
        error = head + " takes one quoted text";
        return false;
      }
      if (head == "title")
        b_.title(text);
      else
        b_.library(text);
      return true;
    }
    int64_t index = 0, align = 0;
    std::string name, class_name;
    for (size_t i = 1; i < w.size(); ++i) {
      // A word without '=' becomes a key with an empty value, which the number and text readers
      // below both refuse.
      auto eq = w[i].find('=');
      std::string k = w[i].substr(0, eq), v = eq == std::string::npos ? "" : w[i].substr(eq + 1);
      bool ok = false;
      if (k == "index")
        ok = number_(v, index, error);
      else if (k == "align" && head == "dataseg")
        ok = number_(v, align, error);
      else if (k == "name")
        ok = unquote(v, name);
      else if (k == "class" && head == "dataseg")
        ok = unquote(v, class_name);
      if (!ok) {
        // number_ has already given its reason when a number was bad; unknown keys and unquoted
        // texts leave error empty and get this message.
        if (error.empty())
          error = "bad field " + w[i];
        return false;
      }
    }
    // Catches a missing index or name as well as a zero, negative or empty one, since both start
    // out as 0 and "".
    if (index <= 0 || name.empty()) {
      error = head + " needs index and name";
      return false;
    }
    if (head == "codeseg")
      b_.code_segment(static_cast<uint32_t>(index), name);
    else
      b_.data_segment(static_cast<uint32_t>(index), name, class_name, static_cast<uint32_t>(align));
    return true;
  }

  bool options_(const std::vector<std::string> &w, std::string &error) {
    // Starts from the default options on each options line, so a field that is not named takes its
    // default and not the value of an earlier line.
    UnitOptions o;
    for (size_t i = 1; i < w.size(); ++i) {
      auto eq = w[i].find('=');
      // The two prefixes are texts and must be taken before number_, which would refuse the
      // quotes. Their first letters differ, and that alone picks the field to set.
      if (eq != std::string::npos &&
          (w[i].compare(0, eq, "codeprefix") == 0 || w[i].compare(0, eq, "dataprefix") == 0)) {
        std::string text;
        if (!unquote(w[i].substr(eq + 1), text)) {
          error = "bad option " + w[i];
          return false;
        }
        (w[i][0] == 'c' ? o.code_prefix : o.data_prefix) = text;
        continue;
      }
      int64_t v = 0;
      if (eq == std::string::npos || !number_(w[i].substr(eq + 1), v, error))
        return error.empty() ? (error = "bad option " + w[i], false) : false;
      std::string k = w[i].substr(0, eq);
      if (k == "bits")
        o.bits = static_cast<uint32_t>(v);
      else if (k == "class")
        o.class_byte = static_cast<uint8_t>(v);
      else if (k == "proc")
        o.processor = static_cast<uint8_t>(v);
      else if (k == "level")
        o.level = static_cast<uint8_t>(v);
      else if (k == "fp")
        o.fp_model = static_cast<uint8_t>(v);
      else if (k == "lang")
        o.language = static_cast<uint8_t>(v);
      else if (k == "out")
        o.output_flags = static_cast<uint8_t>(v);
      else if (k == "word0")
        o.word0 = static_cast<uint16_t>(v);
      else if (k == "inline")
        o.inline_limit = static_cast<uint16_t>(v);
      else if (k == "msglevel")
        o.message_level = static_cast<uint16_t>(v);
      else if (k == "exc")
        o.exception_info = static_cast<uint32_t>(v);
      else {
        error = "unknown option " + k;
        return false;
      }
    }
    b_.options(o);
    return true;
  }

  // Takes two kinds of heads: OPERATOR/FORM, such as load/sym, and the bare name of a form that is
  // not an operator's, such as declare. The name search tries all 256 form numbers, as form_desc
  // gives null for those the profile lacks.
  bool record_(const std::vector<std::string> &w, std::string &error) {
    std::string head = w[0];
    int op = 0;
    const wcp::FormDesc *desc = nullptr;
    auto slash = head.find('/');
    if (slash != std::string::npos) {
      op = wcp::opcode_of(head.substr(0, slash));
      std::string form = head.substr(slash + 1);
      for (int f = 0; f < 256 && desc == nullptr; ++f) {
        const wcp::FormDesc *d = wcp::form_desc(static_cast<uint8_t>(f));
        if (d && form == d->name)
          desc = d;
      }
      if (desc == nullptr) {
        // A form that is no known name may be written as a number from 0 to 255. A failed try puts
        // its message in ignored, so the fuller one below is reported.
        int64_t n = 0;
        std::string ignored;
        if (number_(form, n, ignored) && n >= 0 && n < 256)
          return raw_form_(static_cast<uint8_t>(op), static_cast<uint8_t>(n), w, error);
      }
      if (op < 0 || desc == nullptr) {
        error = "unknown operator or form " + head;
        return false;
      }
    } else {
      for (int f = 0; f < 256 && desc == nullptr; ++f) {
        const wcp::FormDesc *d = wcp::form_desc(static_cast<uint8_t>(f));
        if (d && !d->is_operator && head == d->name)
          desc = d;
      }
      if (desc == nullptr) {
        error = "unknown record " + head;
        return false;
      }
      // Other bare records start with operator 0 and can change it with an op= field; a source
      // record gets its own operator here.
      if (desc->form == wcp::WC_SOURCE)
        op = 73;
    }
    Record r(static_cast<uint8_t>(op), desc->form);
    // Looked up again with the operator, because the debug operators have their own field names
    // for a form they share with others.
    desc = wcp::record_desc(static_cast<uint8_t>(op), desc->form);
    for (size_t i = 1; i < w.size(); ++i) {
      auto eq = w[i].find('=');
      if (eq == std::string::npos) {
        error = "expected field=value: " + w[i];
        return false;
      }
      std::string key = w[i].substr(0, eq);
      std::string value = w[i].substr(eq + 1);
      if (!field_(r, *desc, key, value, error))
        return false;
    }
    // A record lies in one block before the block's end record, so that its
    // 16-bit length and count fields hold what it has.
    const size_t room = wcp::BLOCK_SIZE - Record(wcp::OP_END, 3).bytes().size();
    if (const size_t size = r.bytes().size(); size > room) {
      error = "a record of " + std::to_string(size) + " bytes does not fit in a block (" +
              std::to_string(room) + ")";
      return false;
    }
    b_.add(stream_, r);
    return true;
  }

  // A record of a form the profile does not know: header and tail only.
  bool raw_form_(uint8_t op, uint8_t form, const std::vector<std::string> &w, std::string &error) {
    // The first two bytes hold the length, low byte first, and are filled in below once the tails
    // are added. Several tail fields are joined in the order they stand.
    Bytes bytes = {4, 0, op, form};
    for (size_t i = 1; i < w.size(); ++i) {
      std::string text;
      Bytes tail;
      if (w[i].rfind("tail=x", 0) == 0 && unquote(w[i].substr(6), text) && parse_hex(text, tail))
        bytes.insert(bytes.end(), tail.begin(), tail.end());
      else {
        error = "bad field " + w[i];
        return false;
      }
    }
    bytes[0] = static_cast<uint8_t>(bytes.size());
    bytes[1] = static_cast<uint8_t>(bytes.size() >> 8);
    b_.raw(stream_, bytes);
    return true;
  }

  // Applies one field=value to the record. Fields take effect from left to right, so a later one
  // overrides what an earlier one set, including lengths and counts that were filled in
  // automatically.
  bool field_(Record &r, const wcp::FormDesc &desc, const std::string &key,
              const std::string &value, std::string &error) {
    std::string text;
    if (key == "op") {
      int op = wcp::opcode_of(value);
      int64_t n = 0;
      if (op < 0 && number_(value, n, error))
        op = static_cast<int>(n);
      if (op < 0 || op > 255) {
        error = "bad operator " + value;
        return false;
      }
      // The rebuilt record carries over the form's fields and nothing else, so op= belongs before
      // tail= and len= on the line.
      r = rebuilt_(r, static_cast<uint8_t>(op));
      return true;
    }
    if (key == "len") {
      int64_t n = 0;
      if (!number_(value, n, error))
        return false;
      // Sets the length field by hand; the tests use it to write records whose length is false.
      r.length(static_cast<int32_t>(n));
      return true;
    }
    if (key == "tail") {
      Bytes bytes;
      if (value.size() > 1 && value[0] == 'x' && unquote(value.substr(1), text) &&
          parse_hex(text, bytes)) {
        r.tail(bytes);
        return true;
      }
      if (value.size() > 1 && value.front() == '[' && value.back() == ']') {
        std::vector<uint32_t> words;
        // Items go through number_, so names work in the list too. No blank may stand inside the
        // brackets, since split would cut the word there. "[]" gives an empty tail and a count of
        // 0.
        std::stringstream list(value.substr(1, value.size() - 2));
        std::string item;
        while (std::getline(list, item, ',')) {
          int64_t n = 0;
          if (!number_(item, n, error))
            return false;
          words.push_back(static_cast<uint32_t>(n));
        }
        r.tail_words(words);
        // A word list also fills the form's count field: tail=[1,2] sets it to 2. A count= after
        // the tail overrides this, while one before it is overwritten.
        int ci = -1;
        for (int i = 0; i < desc.field_count; ++i)
          if (desc.fields[i].kind == wcp::FieldKind::Count)
            ci = i;
        if (ci >= 0)
          r.set(desc.fields[ci].name, static_cast<int64_t>(words.size()));
        return true;
      }
      error = "bad tail " + value;
      return false;
    }
    // A debug operator's fields also answer to its form's plain names.
    const wcp::FormDesc *named = &desc;
    int i = wcp::field_index(desc, key);
    if (i < 0 && (named = wcp::form_desc(desc.form)) != nullptr)
      i = wcp::field_index(*named, key);
    if (i < 0) {
      error = "no field " + key + " in " + desc.name;
      return false;
    }
    const wcp::Field &f = named->fields[i];
    // A quoted text is stored through the builder and the field gets the offset it returns. The
    // paired length field is set as well: name="xname" also sets namelen to 5. An offset given as
    // a number leaves the length to the line.
    if (f.kind == wcp::FieldKind::WsOffset && unquote(value, text)) {
      r.set(key, b_.ws(text));
      if (f.pair >= 0)
        r.set(named->fields[f.pair].name, static_cast<int64_t>(text.size()));
      return true;
    }
    int64_t n = 0;
    if (!number_(value, n, error))
      return false;
    // Numbers written out are reported to the builder, which also gives out numbers for names.
    // Names themselves need no report, since they got their number from it.
    if (f.kind == wcp::FieldKind::Symbol && value[0] != '$')
      b_.use_symbol_number(static_cast<uint32_t>(n));
    if (f.kind == wcp::FieldKind::Type && value[0] != '&')
      b_.use_type_number(static_cast<uint32_t>(n));
    if (f.kind == wcp::FieldKind::Label && value[0] != '%')
      b_.use_label_number(static_cast<uint32_t>(n));
    r.set(key, n);
    return true;
  }

  // Makes a copy under another operator by reading each field of the form, low byte first, out of
  // the old bytes. It goes by the form's plain names, from form_desc.
  static Record rebuilt_(const Record &r, uint8_t op) {
    Bytes b = r.bytes();
    Record out(op, r.form());
    const wcp::FormDesc *d = wcp::form_desc(r.form());
    for (int i = 0; i < d->field_count; ++i) {
      const wcp::Field &f = d->fields[i];
      uint64_t v = 0;
      for (int k = 0; k < f.width; ++k)
        v |= uint64_t(b[f.offset + k]) << (8 * k);
      out.set(f.name, static_cast<int64_t>(v));
    }
    return out;
  }
};

// Walks the records by their length fields and appends one line for each to out. The first
// malformed record stops the walk, with its offset in error and the lines before it still in out.
bool dump_stream(const char *name, const Bytes &data, bool blocked, std::string &out,
                 std::string &error) {
  out += std::string("file ") + name + "\n";
  size_t pos = 0;
  size_t block_start = 0;
  while (pos < data.size()) {
    auto fail = [&](const std::string &why) {
      // The leading "u" stands for the base name: wcdump cuts off this one character and puts the
      // real base in its place.
      error = std::string("u.") + name + ": offset " + std::to_string(pos) + ": " + why;
      return false;
    };
    if (data.size() - pos < 4)
      return fail("record header past the end of the file");
    // Read as signed, so a length of 0x8000 or more turns negative and fails the next test: ff ff
    // is -1. A length of 0 must fail too, or pos would never move on.
    int16_t len = static_cast<int16_t>(data[pos] | (data[pos + 1] << 8));
    if (len < 4)
      return fail("record length " + std::to_string(len));
    if (static_cast<size_t>(len) > data.size() - pos)
      return fail("record runs past the end of the file");
    uint8_t op = data[pos + 2];
    uint8_t form = data[pos + 3];
    if (op >= 127)
      return fail("operator " + std::to_string(op));
    const wcp::FormDesc *d = wcp::record_desc(op, form);
    if (d == nullptr)
      return fail("form " + std::to_string(form));
    // Must come before the field loop, which reads at fixed offsets without looking at len.
    if (len < d->min_length)
      return fail("record shorter than its form");
    const uint8_t *rec = data.data() + pos;
    std::string line = d->is_operator ? std::string(wcp::opcode_name(op)) + "/" + d->name
                                      : std::string(d->name) + " op=" + std::to_string(op);
    // Built from the same values as the printed line, to learn whether assembling that line would
    // give these bytes back.
    Record check(op, form);
    for (int i = 0; i < d->field_count; ++i) {
      const wcp::Field &f = d->fields[i];
      uint64_t v = 0;
      for (int k = 0; k < f.width; ++k)
        v |= uint64_t(rec[f.offset + k]) << (8 * k);
      int64_t sv = static_cast<int64_t>(v);
      // Moves the field's top bit up to bit 63 and back down to spread the sign. A one-byte field
      // is shifted by 56, so fe becomes -2.
      if (f.is_signed) {
        int shift = 64 - 8 * f.width;
        sv = static_cast<int64_t>(v << shift) >> shift;
      }
      line += " " + std::string(f.name) + "=" + std::to_string(sv);
      check.set(f.name, sv);
    }
    // For a form without a tail, bytes past its shortest length are still printed as one, so that
    // nothing in the record is lost.
    size_t tail_from = d->tail == wcp::Tail::None ? d->min_length : d->tail_offset;
    if (static_cast<size_t>(len) > tail_from) {
      line += " tail=x\"" + hex(rec + tail_from, len - tail_from) + "\"";
      check.tail(Bytes(rec + tail_from, rec + len));
    }
    Bytes again = check.bytes();
    // Bytes that no field shows, such as a filler that is not zero, make the two differ. The
    // record is then printed as raw data, which keeps it exact.
    if (again.size() != static_cast<size_t>(len) || !std::equal(again.begin(), again.end(), rec))
      line = "raw x\"" + hex(rec, len) + "\"";
    out += line + "\n";
    pos += len;
    if (blocked && op == wcp::OP_END) {
      // After an end record the rest of the block is filler and not records. It is printed raw and
      // skipped: an end record that stops at byte 100 of the first block is followed by raw bytes
      // 100 to 32767, and reading goes on at 32768. The last block may be shorter.
      size_t end = std::min(data.size(), block_start + wcp::BLOCK_SIZE);
      if (pos > end)
        end = pos;
      if (end > pos)
        out += "raw x\"" + hex(data.data() + pos, end - pos) + "\"\n";
      pos = end;
      block_start = end;
    }
  }
  return true;
}

} // namespace

// A new Assembler for each call, so names, options and the chosen stream do not carry over from
// one unit to the next.
bool assemble(const std::string &text, UnitFiles &files, std::string &error) {
  Assembler a;
  return a.run(text, files, error);
}

// Begins with "auto off" so that assembling the text adds no records of its own to those printed.
// The .ws bytes are written out whole and in order, which keeps the offsets in the records valid.
// On failure text holds what was printed up to then.
bool disassemble(const UnitFiles &files, std::string &text, std::string &error) {
  text = "auto off\n";
  if (!dump_stream("wh", files.wh, true, text, error) ||
      !dump_stream("wi", files.wi, true, text, error) ||
      !dump_stream("w", files.w, false, text, error))
    return false;
  text += "file ws\n";
  // 32 bytes to a line, with the last line holding what is left.
  for (size_t i = 0; i < files.ws.size(); i += 32)
    text += "ws x\"" + hex(files.ws.data() + i, std::min<size_t>(32, files.ws.size() - i)) + "\"\n";
  return true;
}

} // namespace wcb
