// PLIDUMP: a calling trace and the state of every open file written to the
// PRINT file PLIDUMP with the run time's stream output; then the program
// goes on or ends.
#include "control.h"
#include "orxws20.h"
#include "pli_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int16_t kLineSize = 120;
constexpr size_t kKeywordBuffer = 64;
constexpr int32_t kBytesPerLine = 16;

struct Options {
  bool trace = true;
  bool files = true;
  bool stop = false;
  bool exit = false;
};

// The dump file: a file constant of the run time named PLIDUMP.
struct DumpFile {
  PLI_FILE_BLOCK *cell = &ORXBOFC1;
  uint8_t name[9] = {7, 0, 'P', 'L', 'I', 'D', 'U', 'M', 'P'};
  PLI_FILE_DCL dcl{&cell,
                   PLI_ATTR_STREAM | PLI_ATTR_OUTPUT | PLI_ATTR_PRINT_DECLARED,
                   PLI_ATTR_RECORD | PLI_ATTR_INPUT | PLI_ATTR_UPDATE,
                   name,
                   nullptr,
                   0};
  int32_t page = 1;
};

DumpFile g_dump;

std::string page_text(int32_t page) {
  char text[16];
  std::snprintf(text, sizeof text, "Page %04d", page);
  return text;
}

// One PUT EDIT of the text, on a new line or a new page when asked.
void put(const std::string &text, bool new_line, bool new_page = false) {
  PLI_STREAM_REQUEST request{};
  request.flags = new_page ? PLI_STREAM_PAGE : new_line ? PLI_STREAM_SKIP : 0;
  request.option_count = 1;
  PLI_FORMAT_ELEMENT a{};
  a.kind = 1;
  a.flags = 0x80;
  a.item = {88, 0, static_cast<int16_t>(text.size()), 0, 128};
  const PLI_FORMAT_ELEMENT *list[] = {&a, nullptr};
  request.format_list = list;
  PLI_DESCRIPTOR type{}, string{};
  type.bytes[0] = 8;
  string.str.cls = 2;
  string.str.form = PLI_FORM_CHAR;
  string.str.length = static_cast<uint32_t>(text.size());
  PLI_STREAM_ARGUMENTS args{0, &g_dump.dcl, &request};
  pliFileCall(pliFileBlock(&g_dump.dcl), PLI_OP_STREAM, &args);
  PLI_FCB *fcb = request.fcb;
  if (fcb == nullptr)
    return;
  if (!text.empty()) {
    request.source = {const_cast<char *>(text.data()), &type, &string};
    pliFileCall(&fcb->head, PLI_OP_PUT_ITEM, &args);
  }
  request.call_flags |= 0x01;
  pliFileCall(&fcb->head, PLI_OP_PUT_ITEM, &args);
}

// The dump's own block: ENDPAGE of the dump file starts the next page with
// its heading; ERROR returns normally, so an error inside the dump ends the
// program by the ERROR rules instead of reaching the program's own ON-units.
class DumpFrame {
public:
  DumpFrame() {
    static const uint8_t kName[] = {7, 0, 'P', 'L', 'I', 'D', 'U', 'M', 'P'};
    block_.frame_offset = static_cast<int32_t>(reinterpret_cast<uint8_t *>(&record_) -
                                               reinterpret_cast<uint8_t *>(this));
    block_.flags = PLI_BLOCK_HAS_ONUNITS;
    block_.name = kName;
    const auto bit = static_cast<uint8_t>(0x80 >> (PLI_ERROR % 8));
    block_.onunit_mask[PLI_ERROR / 8] = bit;
    record_.onunit_mask[PLI_ERROR / 8] = bit;
    record_.plain_offset = static_cast<uint16_t>(reinterpret_cast<uint8_t *>(units_) -
                                                 reinterpret_cast<uint8_t *>(&record_));
    units_[0] = {PLI_ERROR, PLI_ONUNIT_ESTABLISHED, &DumpFrame::on_error, this};
    endpage_.entry = {PLI_ENDPAGE, PLI_ONUNIT_ESTABLISHED, &DumpFrame::on_endpage, this};
    endpage_.qualifier = &g_dump.dcl;
    record_.qualified = &endpage_;
    registration_.descriptor = &ORX_HANDLER_DESCRIPTOR;
    registration_.frame_base = this;
    registration_.block_info = &block_;
    kbrRegisterFrame(&registration_);
  }
  ~DumpFrame() { kbrUnregisterFrame(&registration_); }
  DumpFrame(const DumpFrame &) = delete;
  DumpFrame &operator=(const DumpFrame &) = delete;

private:
  static void on_error(const PLI_ONUNIT_ENTRY *, void *) {}
  static void on_endpage(const PLI_ONUNIT_ENTRY *, void *) {
    ++g_dump.page;
    std::string heading = "* * * Dump * * *";
    heading.resize(71, ' ');
    put(heading + page_text(g_dump.page), false, true);
    put("", true); // the interrupted line goes on below the heading
  }

  KBR_REGISTRATION registration_{};
  PLI_BLOCK_INFO block_{};
  PLI_FRAME_RECORD record_{};
  PLI_ONUNIT_ENTRY units_[2]{};
  PLI_QUALIFIED_ONUNIT endpage_{};
};

void put_line(const std::string &text) { put(text, true); }

std::string centred(size_t blanks, const char *text) { return std::string(blanks, ' ') + text; }

Options parse_options(const std::string &text) {
  Options o;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = static_cast<char>(text[i] >= 'a' && text[i] <= 'z' ? text[i] - 32 : text[i]);
    const char next =
        i + 1 < text.size()
            ? static_cast<char>(text[i + 1] >= 'a' && text[i + 1] <= 'z' ? text[i + 1] - 32
                                                                         : text[i + 1])
            : 0;
    switch (c) {
    case 'T':
      o.trace = true;
      break;
    case 'F':
      o.files = true;
      break;
    case 'S':
      o.stop = true;
      break;
    case 'C':
      o.stop = false;
      break;
    case 'E':
      o.exit = true;
      break;
    case 'N':
      if (next == 'T')
        o.trace = false, ++i;
      else if (next == 'F')
        o.files = false, ++i;
      else if (next == 'H' || next == 'B')
        ++i;
      break;
    default:
      break;
    }
  }
  return o;
}

std::string cut(std::string text) {
  if (text.size() > kKeywordBuffer)
    text.resize(kKeywordBuffer);
  return text;
}

void print_traceback() {
  char *text = nullptr;
  int32_t length = 0;
  pli::write_condition_message(nullptr, pli::kMsgReturn, 0, nullptr, &text, &length);
  put_line(centred(38, "* * * Calling trace * * *"));
  if (text != nullptr) {
    const std::string all(text + 2, static_cast<size_t>(length));
    size_t start = 0;
    while (start <= all.size()) {
      size_t end = all.find("\r\n", start);
      if (end == std::string::npos)
        end = all.size();
      std::string line = all.substr(start, end - start);
      const size_t first = line.find_first_not_of(' ');
      line = first == std::string::npos
                 ? std::string()
                 : line.substr(first, line.find_last_not_of(' ') - first + 1);
      put_line(line);
      start = end + 2;
    }
    void *block = text;
    ORXPPGDL(0, &block);
  }
  put_line(centred(34, "* * * End of calling trace * * *"));
}

std::string attributes_of(const PLI_FCB *fcb) {
  const uint32_t a = fcb->attributes;
  const bool stream = (a & PLI_ATTR_STREAM) != 0;
  std::vector<std::string> words;
  words.emplace_back(stream ? "STREAM" : "RECORD");
  words.emplace_back((a & PLI_ATTR_INPUT) ? "INPUT" : (a & PLI_ATTR_OUTPUT) ? "OUTPUT" : "UPDATE");
  if (!stream)
    words.emplace_back((a & PLI_ATTR_UNSUPPORTED) ? "TRANSIENT"
                       : (a & PLI_ATTR_DIRECT)    ? "DIRECT"
                                                  : "SEQUENTIAL");
  if (a & PLI_ATTR_KEYED)
    words.emplace_back("KEYED");
  else if (a & PLI_ATTR_PRINT)
    words.emplace_back("PRINT");
  else if (a & PLI_ATTR_EXCLUSIVE)
    words.emplace_back("EXCLUSIVE");
  words.emplace_back((a & PLI_ATTR_EXTERNAL) ? "EXTERNAL" : "INTERNAL");
  if (!stream)
    words.emplace_back((a & PLI_ATTR_UNBUFFERED) ? "UNBUFFERED" : "BUFFERED");
  std::string out;
  for (const std::string &w : words)
    out += " " + cut(w);
  return out;
}

std::string environment_of(const PLI_FCB *fcb) {
  std::string out = "ENVIRONMENT(";
  auto value = [&](const char *name, int32_t v) {
    out += " " + cut(std::string(name) + "(" + std::to_string(v) + ")");
  };
  const bool record = !(fcb->attributes & PLI_ATTR_STREAM);
  if (record && (fcb->format_flags & 0x02))
    value("KEYLENGTH", fcb->key_length);
  if (record && (fcb->format_flags & 0x04))
    value("KEYLOC", static_cast<int32_t>(fcb->key_position) + 1);
  value("RECSIZE", fcb->logical_length);
  if (!record) {
    value("LINESIZE", fcb->line_size);
    if (fcb->attributes & PLI_ATTR_PRINT)
      value("PAGESIZE", fcb->page_size);
  }
  switch (fcb->organization) {
  case 0:
  case 128:
    out += " CONSECUTIVE";
    break;
  case 16:
    out += " REGIONAL";
    break;
  case 32:
    out += " RELATIVE";
    break;
  case 64:
    out += " INDEXED";
    break;
  case 224:
    out += " HOLV";
    break;
  default:
    out += " ENVNA";
    break;
  }
  const struct {
    uint8_t bit;
    const char *name;
  } flags[] = {{0x80, "GENKEY"},
               {0x40, "GRAPHIC"},
               {0x20, "SCALARVARYING"},
               {0x10, "BKWD"},
               {0x08, "CTLASA"}};
  for (const auto &f : flags)
    if (fcb->format_flags & f.bit)
      out += std::string(" ") + f.name;
  return out + " )";
}

std::string builtins_of(const PLI_FCB *fcb) {
  const uint32_t a = fcb->attributes;
  std::string out = "I/O Built-in functions: ";
  auto value = [&](const char *name, int32_t v) {
    out += " " + std::string(name) + "(" + std::to_string(v) + ")";
  };
  if (!(a & PLI_ATTR_STREAM) && (a & PLI_ATTR_KEYED))
    value("SAMEKEY", (fcb->translation_flags & 0x80) ? 1 : 0);
  if (a & PLI_ATTR_PRINT)
    value("PAGENO", fcb->page_number);
  if (a & PLI_ATTR_STREAM)
    value("COUNT", fcb->count);
  if (a & PLI_ATTR_PRINT)
    value("LINENO", fcb->line_number);
  if (a & PLI_ATTR_INPUT)
    value("ENDFILE", (fcb->state_flags & 0x40) ? 1 : 0);
  return out;
}

void dump_buffer(const char *data, int32_t size) {
  std::string first = "I/O Buffer:  ";
  for (int32_t at = 0; at < size || at == 0; at += kBytesPerLine) {
    const int32_t n = std::min(kBytesPerLine, size - at);
    char address[16];
    std::snprintf(address, sizeof address, "%08lX",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data + at) & 0xFFFFFFFFu));
    std::string line = (at == 0 ? first : std::string(13, ' ')) + address + "  ";
    for (int32_t i = 0; i < n; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", static_cast<uint8_t>(data[at + i]));
      line += hex;
      if (i % 4 == 3 && i + 1 < n)
        line += ' ';
    }
    line.resize(60, ' ');
    line += '\'';
    for (int32_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(data[at + i]);
      line += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
    }
    line += '\'';
    put_line(line);
    if (size <= 0)
      break;
  }
}

void dump_files() {
  bool any = false;
  for (PLI_FILE_RECORD *r = pliFileRecords(); r != nullptr; r = r->head.link) {
    if (r->name_length == 7 && std::memcmp(r->name, "PLIDUMP", 7) == 0)
      continue;
    PLI_FIND_REQUEST find{&r->dcl, nullptr, 0};
    pliFileCall(r->cell, PLI_OP_FIND, &find);
    if (find.found != 1)
      continue;
    if (!any)
      put_line(centred(36, "* * * File Information * * *"));
    any = true;
    const auto *fcb = reinterpret_cast<const PLI_FCB *>(*find.cell);
    put_line(std::string(20, ' ') + "Attributes of file " +
             std::string(r->name, static_cast<size_t>(r->name_length)));
    put_line(attributes_of(fcb));
    put_line(environment_of(fcb));
    put_line(builtins_of(fcb));
    const bool stream = (fcb->attributes & PLI_ATTR_STREAM) != 0;
    const char *buffer = stream ? static_cast<const char *>(fcb->current) : fcb->record_buffer;
    const int32_t size = stream ? fcb->position : fcb->last_length;
    if (buffer != nullptr)
      dump_buffer(buffer, std::max(size, 0));
  }
  if (any)
    put_line(centred(32, "* * * End of File Information * * *"));
}

} // namespace

extern "C" {

void pliDumpOptions(const char *text, int32_t length, uint8_t *flags) {
  const Options o = parse_options(std::string(text, length > 0 ? static_cast<size_t>(length) : 0));
  *flags = static_cast<uint8_t>((o.trace ? 0x80 : 0) | (o.files ? 0x40 : 0) | (o.stop ? 0x20 : 0) |
                                (o.exit ? 0x10 : 0));
}

void ORXPDUMP(const void *options, const void *title, const PLI_DESCRIPTOR *options_descriptor,
              const PLI_DESCRIPTOR *title_descriptor) {
  std::fflush(nullptr);
  Options o;
  {
    pli::LockGuard lock(pli::RunTimeLock::Dump);
    DumpFrame frame;
    PLI_OPEN_OPTIONS open{};
    open.attributes = PLI_ATTR_STREAM | PLI_ATTR_OUTPUT | PLI_ATTR_PRINT | PLI_ATTR_LINESIZE_GIVEN;
    open.line_size = kLineSize;
    PLI_OPEN_REQUEST request{nullptr, &g_dump.dcl, &open};
    pliOpenFiles(&request);
    if (pliFileBlock(&g_dump.dcl)->self == pliFileBlock(&g_dump.dcl)->owner)
      return; // the dump file could not be opened (UNDEFINEDFILE was raised)
    g_dump.page = 1;
    char date[6], time[9];
    ORXPBDDA(date);
    ORXPBDTI(time);
    std::string heading =
        "* * * PLIDUMP * * *  Date = " + std::string(date, 6) + "  Time = " + std::string(time, 9);
    heading.resize(71, ' ');
    put_line(heading + page_text(g_dump.page));
    const std::string title_text = pli::operand_ascii(title, title_descriptor);
    if (!title_text.empty()) {
      put_line("     User identifier: " + title_text);
      put_line("");
    }
    std::string option_text = pli::operand_ascii(options, options_descriptor);
    if (option_text.empty())
      option_text = "TFCANHNB";
    o = parse_options(option_text);
    if (o.trace)
      print_traceback();
    if (o.files)
      dump_files();
    put_line(centred(38, "* * * End of Dump * * *"));
    const auto *fcb = reinterpret_cast<const PLI_FCB *>(pliFileBlock(&g_dump.dcl)->self);
    const bool device = fcb->device_code != 0;
    // CLOSE ends the last line.
    PLI_OPEN_REQUEST close{nullptr, &g_dump.dcl, nullptr};
    pliCloseList(&close);
    if (device) {
      // The dump went to a device, not to a file the user could look at later.
      static const char kShown[] = "Dump is available for viewing";
      PLI_DESCRIPTOR d{};
      d.str.cls = 2;
      d.str.form = PLI_FORM_CHAR;
      d.str.length = sizeof kShown - 1;
      ORXPJDSA(kShown, &d, nullptr, nullptr);
    }
  }
  if (o.exit && !(ORXPPTCA[0] & 0x01))
    pli::leave_thread_if_started();
  if (o.stop || o.exit)
    ORXTERM();
}

} // extern "C"
