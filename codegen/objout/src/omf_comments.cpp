// OMF comment records: linker directives (libraries, EXESTR texts, name
// pairs, imports, exports) and weak externals.
#include "driver/messages.h"
#include "driver/options.h"
#include "omf_state.h"
#include "symbols/symbol.h"

#include <string_view>

namespace {

// Queues linker comments and weak pairs while the unit is processed and turns them into 0x88
// records at the end. The add methods store their text with its leading bytes in the state;
// symbols are kept as pointers or numbers, and their names and external indices are looked up by
// the two write functions. Verbatim texts take another way: they are listed in the state, and
// finishing section 4 writes them as data.
[[noreturn]] void inconsistent() { msg_fatal(msg_get(), 17); }

bool long_names() { return backend_options.source_language == 8; }

// A class word above 0xFF gives two bytes, so 0xA002 starts the text with 0x80 0xA0 0x02;
// omf_write_comments counts on those three bytes. The result is an index, because a later
// push_back may move the comments.
uint32_t add_comment(OmfWriter::State &s, uint16_t class_word, std::string_view text) {
  OmfComment c;
  c.class_word = class_word;
  c.text.push_back(class_word == 0xAF ? 0x00 : 0x80);
  if (class_word > 0xFF) {
    c.text.push_back(uint8_t(class_word >> 8));
    c.text.push_back(uint8_t(class_word));
  } else {
    c.text.push_back(uint8_t(class_word));
  }
  c.text.insert(c.text.end(), text.begin(), text.end());
  s.comments.push_back(std::move(c));
  return static_cast<uint32_t>(s.comments.size() - 1);
}

std::string_view name_of(const IlSymbol *symbol) {
  if (symbol == nullptr)
    inconsistent();
  return {symbol->name, symbol->name_length};
}

uint32_t external_of(OmfWriter::State &s, uint32_t number) {
  const OmfSymbolEntry *e = omf_entry(s, sym_of_number(number));
  if (e == nullptr || e->external == 0)
    inconsistent();
  return e->external;
}

} // namespace

void OmfWriter::addComment(uint8_t verbatim, uint16_t length, const char *text) {
  State &s = *s_;
  // A verbatim text that is too long is fatal, while the other kind is reported and cut to 1018
  // bytes.
  if (verbatim != 0) {
    if (length > 1020)
      inconsistent();
    s.names.push_back({std::string(text, length), 0});
    s.verbatim.push_back(static_cast<uint32_t>(s.names.size() - 1));
    return;
  }
  if (length > 1018) {
    msg_issue(msg_get(), 26, 8);
    length = 1018;
  }
  add_comment(s, 0xA4, {text, length});
}

void OmfWriter::addDefaultLibrary(uint16_t length, const char *name) {
  add_comment(*s_, 0x9F, {name, length});
}

void OmfWriter::addNamePair(uint16_t length1, const char *name1, uint16_t length2,
                            const char *name2) {
  std::string text;
  // The prefix and the copied count both come from the low 8 bits of the length, so they agree; a
  // name can hold up to 255 bytes.
  text.push_back(char(uint8_t(length1)));
  text.append(name1, uint8_t(length1));
  text.push_back(char(uint8_t(length2)));
  text.append(name2, uint8_t(length2));
  add_comment(*s_, 0xAF, text);
}

int32_t OmfWriter::addExport(IlSymbol *internal, uint32_t ordinal, uint16_t length,
                             const char *text) {
  uint32_t n = add_comment(*s_, 0xA002, {text, length});
  s_->comments[n].symbol = internal;
  s_->comments[n].ordinal = ordinal;
  return static_cast<int32_t>(n);
}

void OmfWriter::addImport(IlSymbol *internal, uint32_t ordinal, uint16_t module_length,
                          const char *module, uint16_t entry_length, const char *entry) {
  if (module_length == 0)
    return;
  uint32_t n = add_comment(*s_, 0xA001, {module, module_length});
  OmfComment &c = s_->comments[n];
  c.second.assign(entry, entry_length);
  c.symbol = internal;
  c.ordinal = ordinal;
}

// The pairs lie flat, weak symbol first. Symbol numbers are stored, so the externals need their
// indices just by the time of writing.
void OmfWriter::addWeakExternal(uint32_t weak, uint32_t fallback) {
  s_->weak_pairs.push_back(weak);
  s_->weak_pairs.push_back(fallback);
}

void omf_write_comments(OmfWriter::State &s, std::vector<uint8_t> &out) {
  bool ln = long_names();
  for (const OmfComment &c : s.comments) {
    std::vector<uint8_t> body;
    if (c.class_word == 0xA001 || c.class_word == 0xA002) {
      body.assign(c.text.begin(), c.text.begin() + 3);
      std::string_view given(reinterpret_cast<const char *>(c.text.data()) + 3, c.text.size() - 3);
      std::string_view internal = name_of(c.symbol);
      if (c.class_word == 0xA001) {
        // The flag tells the reader of the record what ends it: 1 for an ordinal, 0 for the entry
        // name.
        body.push_back(c.ordinal != 0 ? 0x01 : 0x00);
        omf::put_name(body, internal, ln);
        omf::put_name(body, given, ln);
        if (c.ordinal != 0)
          omf::put16(body, c.ordinal);
        else
          omf::put_name(body, c.second, ln);
      } else {
        if (given.size() + internal.size() > 64000) {
          MsgContext *m = msg_get();
          msg_add_insert(m, internal);
          msg_fatal(m, 35);
        }
        // The exported name comes first and the internal one second. Without a given name the
        // internal name moves to the first place and an empty name fills the second.
        body.push_back(c.ordinal != 0 ? 0x80 : 0x00);
        if (!given.empty())
          omf::put_name(body, given, ln);
        omf::put_name(body, internal, ln);
        if (given.empty())
          omf::put_name(body, {}, ln);
        if (c.ordinal != 0)
          omf::put16(body, c.ordinal);
      }
    } else {
      body = c.text;
    }
    auto r = omf::record(0x88, body);
    out.insert(out.end(), r.begin(), r.end());
  }
}

void omf_write_weak_externals(OmfWriter::State &s, std::vector<uint8_t> &out) {
  std::vector<uint8_t> body;
  auto close = [&] {
    if (body.size() <= 2)
      return;
    auto r = omf::record(0x88, body);
    out.insert(out.end(), r.begin(), r.end());
    body.clear();
  };
  for (size_t i = 0; i + 1 < s.weak_pairs.size(); i += 2) {
    // Checked before each pair, so a pair is not split between records. At most 1011 bytes are
    // held when a pair is added, and two indices of up to two bytes each bring that to 1015.
    if (3 + body.size() >= 1015)
      close();
    if (body.empty())
      body = {0x80, 0xA8};
    omf::put_index(body, external_of(s, s.weak_pairs[i]));
    omf::put_index(body, external_of(s, s.weak_pairs[i + 1]));
  }
  close();
}
