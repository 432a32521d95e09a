// Condition messages: texts from the message catalog of the language, inserts,
// severity letter, location line and traceback.
#include "control.h"
#include "pli_files.h"

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <optional>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace pli;

namespace {

constexpr int kMessageBufferSize = 800;

struct Catalog {
  bool loaded = false;
  std::vector<std::pair<int, std::string>> texts;
};

Catalog g_catalogs[2]; // ENU, JPN

std::string library_folder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&ORXPMGET), &info) == 0 || info.dli_fname == nullptr)
    return ".";
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Catalog lines: a message number, one blank, the text ("\n" in a text ends a line).
const Catalog &catalog() {
  bool japanese = std::strcmp(message_language(), "JPN") == 0;
  Catalog &c = g_catalogs[japanese ? 1 : 0];
  if (c.loaded)
    return c;
  c.loaded = true;
  std::string path = library_folder() + "/ORXRT" + (japanese ? "JPN" : "ENU");
  FILE *f = std::fopen(path.c_str(), "r");
  if (f == nullptr)
    return c;
  char line[1024];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (line[0] < '0' || line[0] > '9')
      continue;
    char *end = nullptr;
    long number = std::strtol(line, &end, 10);
    if (*end == ' ')
      ++end;
    std::string text = end;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
      text.pop_back();
    std::string unescaped;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
        unescaped += "\r\n";
        ++i;
      } else {
        unescaped += text[i];
      }
    }
    c.texts.emplace_back(static_cast<int>(number), std::move(unescaped));
  }
  std::fclose(f);
  return c;
}

const std::string *find_text(int number) {
  for (const auto &entry : catalog().texts)
    if (entry.first == number)
      return &entry.second;
  return nullptr;
}

std::string number_text(long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, value);
  return buf;
}

std::string varying_name(const void *name, size_t limit) {
  if (name == nullptr)
    return {};
  int16_t len;
  std::memcpy(&len, name, 2);
  if (len < 0)
    len = 0;
  size_t n = static_cast<size_t>(len) < limit ? static_cast<size_t>(len) : limit;
  return std::string(static_cast<const char *>(name) + 2, n);
}

std::string get_message(uint16_t number, int severity, const std::string inserts[9]) {
  const char *pointers[9];
  for (int i = 0; i < 9; ++i)
    pointers[i] = inserts[i].c_str();
  uint8_t token[12] = {};
  int16_t sev = static_cast<int16_t>(severity);
  std::memcpy(token, &sev, 2);
  std::memcpy(token + 2, &number, 2);
  char buffer[kMessageBufferSize];
  int32_t size = sizeof buffer;
  int32_t length = 0;
  ORXPMGET(token, 0, pointers, buffer, &size, &length);
  return std::string(buffer, static_cast<size_t>(length));
}

// Active PL/I blocks, newest first, starting at the failing frame when known.
std::vector<const PLI_BLOCK_INFO *> active_blocks(void *failing_frame) {
  std::vector<const PLI_BLOCK_INFO *> blocks;
  KBR_REGISTRATION *r = KBRGRR();
  if (r == reinterpret_cast<KBR_REGISTRATION *>(intptr_t{-1}))
    return blocks;
  if (failing_frame != nullptr) {
    KBR_REGISTRATION *failing = kbrGetRegRecForStackFrame(failing_frame);
    if (failing != nullptr)
      r = failing;
  }
  for (; r != nullptr; r = r->next) {
    if (!kbrIsPLIRegRec(r))
      continue;
    const auto *info = static_cast<const PLI_BLOCK_INFO *>(kbrGetSIBPtrFromRegRec(r));
    if (info == nullptr || (info->flags & PLI_BLOCK_NO_TRACEBACK))
      continue;
    blocks.push_back(info);
  }
  return blocks;
}

bool in_block(const PLI_BLOCK_INFO *info, uintptr_t address) {
  auto entry = reinterpret_cast<uintptr_t>(info->entry);
  auto end = reinterpret_cast<uintptr_t>(info->end);
  return entry != 0 && address >= entry && address < end;
}

// Whether the code before a return address inside the block is a call: a
// direct one, or an indirect one through a register or memory.
bool after_call(const PLI_BLOCK_INFO *info, uintptr_t ret) {
  auto room = ret - reinterpret_cast<uintptr_t>(info->entry);
  auto *code = reinterpret_cast<const uint8_t *>(ret);
  auto at = [&](size_t back) { return code[-static_cast<ptrdiff_t>(back)]; };
  if (room >= 5 && at(5) == 0xE8)
    return true;
  // FF /2 with its ModRM byte, n bytes before the return address in all.
  auto indirect = [&](size_t n, uint8_t mask, uint8_t value) {
    return room >= n && at(n) == 0xFF && (at(n - 1) & mask) == value;
  };
  return indirect(2, 0xF8, 0xD0) || indirect(2, 0xF8, 0x10) || indirect(3, 0xFF, 0x14) ||
         indirect(3, 0xF8, 0x50) || indirect(4, 0xFF, 0x54) || indirect(6, 0xFF, 0x15) ||
         indirect(6, 0xF8, 0x90) || indirect(7, 0xFF, 0x94);
}

// The words of the stack from `from` to its top, where the return addresses
// into the active blocks are, the newest first. A message written on the
// alternate stack of a processor exception reads that stack from `from`,
// then the stack of the code the exception interrupted.
class StackScan {
public:
  explicit StackScan(const void *from) {
    auto start = reinterpret_cast<uintptr_t>(from);
    stack_t alternate;
    if (sigaltstack(nullptr, &alternate) == 0 && !(alternate.ss_flags & SS_DISABLE)) {
      auto base = reinterpret_cast<uintptr_t>(alternate.ss_sp);
      if (start >= base && start - base < alternate.ss_size) {
        add(start, base + alternate.ss_size);
        start = reinterpret_cast<uintptr_t>(kbrInterruptedStack());
      }
    }
    pthread_attr_t attr;
    if (start == 0 || pthread_getattr_np(pthread_self(), &attr) != 0)
      return;
    void *base = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &base, &size) == 0) {
      auto top = reinterpret_cast<uintptr_t>(base) + size;
      // The code a stack overflow interrupted ran just below the place
      // where the thread's stack is said to begin, on storage that is there.
      auto bottom = reinterpret_cast<uintptr_t>(base);
      if (start < top)
        add(start < bottom ? bottom : start, top);
    }
    pthread_attr_destroy(&attr);
  }

  // The next return address into the block, past the ones already found.
  std::optional<uintptr_t> return_into(const PLI_BLOCK_INFO *info) {
    for (size_t r = range_; r < count_; ++r) {
      const uintptr_t *w = r == range_ ? next_ : ranges_[r].first;
      for (; w < ranges_[r].second; ++w) {
        if (in_block(info, *w) && after_call(info, *w)) {
          range_ = r;
          next_ = w + 1;
          return *w;
        }
      }
    }
    return std::nullopt;
  }

private:
  void add(uintptr_t from, uintptr_t top) {
    from = (from + sizeof(uintptr_t) - 1) & ~(sizeof(uintptr_t) - 1);
    if (count_ == 0)
      next_ = reinterpret_cast<const uintptr_t *>(from);
    ranges_[count_++] = {reinterpret_cast<const uintptr_t *>(from),
                         reinterpret_cast<const uintptr_t *>(top)};
  }

  std::pair<const uintptr_t *, const uintptr_t *> ranges_[2]{};
  size_t count_ = 0;
  size_t range_ = 0;
  const uintptr_t *next_ = nullptr;
};

// The block's line: its offset where the condition occurred (the first
// block) or where it called the newer block, found on the stack.
std::string block_line(const PLI_BLOCK_INFO *info, bool first, uintptr_t address,
                       const PLI_CONDITION_RECORD *record, StackScan &stack) {
  std::string inserts[9];
  std::string name = varying_name(info->name, 64);
  std::optional<uintptr_t> at;
  if (first && address != 0 && in_block(info, address))
    at = address;
  else if (info->entry != nullptr)
    at = stack.return_into(info);
  inserts[1] = "+";
  if (at) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%08lX",
                  static_cast<unsigned long>(*at - reinterpret_cast<uintptr_t>(info->entry)));
    inserts[2] = hex;
  } else {
    inserts[2] = "????????";
  }
  inserts[3] = name;
  uint16_t number = first ? 83 : 108;
  if (name.rfind("_O", 0) == 0) {
    number = first ? 85 : 110;
    if (record != nullptr)
      inserts[4] = condition_short_name(record->code);
  } else if (name.rfind("_B", 0) == 0) {
    number = first ? 91 : 116;
  }
  return get_message(number, 0, inserts);
}

void condition_inserts(const PLI_CONDITION_RECORD *r, std::string inserts[9]) {
  inserts[0] = number_text(std::abs(static_cast<int>(r->oncode)), 4);
  if (r->code == PLI_CONDITION) {
    if (r->qualifier != nullptr)
      inserts[7] = varying_name(*static_cast<void *const *>(r->qualifier), 31);
    return;
  }
  if ((r->slot_flags & 0x80) && r->qualifier != nullptr)
    inserts[3] = varying_name(static_cast<const PLI_FILE_DCL *>(r->qualifier)->name, 31);
  if (r->group == 211 && (r->subcode == 6 || r->subcode == 7))
    inserts[8] = number_text(std::labs(static_cast<long>(r->insert_value)), 4);
  if (r->group == 18 && (r->subcode == 45 || r->subcode == 51)) {
    inserts[5] = number_text(std::labs(static_cast<long>(r->subcode_value)), 5);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", r->subcode_detail & 0xFFFF);
    inserts[8] = hex;
  }
}

// Under a program manager the text goes to the host.
void put_text(const std::string &text) {
  if (ORXPPTCA[0] & 0x01)
    pliPmWriteText(static_cast<int32_t>(text.size() + 2), (text + "\r\n").data());
  else
    ORXPMPUT(static_cast<int32_t>(text.size()), text.data());
}

} // namespace

namespace pli {

void write_numbered_message(uint16_t number) {
  std::string inserts[9];
  put_text(get_message(number, 0, inserts));
}

void write_condition_message(PLI_CONDITION_RECORD *record, uint8_t options,
                             uintptr_t failing_address, void *failing_frame, char **text_out,
                             int32_t *length_out) {
  PLI_CONDITION_RECORD own;
  pliPushConditionRecord(&own);
  pliEndSysprintLine();
  std::fflush(nullptr);
  std::string text;
  std::vector<const PLI_BLOCK_INFO *> blocks = active_blocks(failing_frame);
  bool traceback = (options & kMsgTraceback) != 0;
  if (record != nullptr && (options & kMsgMessage)) {
    std::string inserts[9];
    condition_inserts(record, inserts);
    text = get_message(condition_message_number(record->group, record->subcode), 0, inserts);
  } else if (record != nullptr && traceback) {
    std::string inserts[9];
    inserts[0] = condition_name(record->code);
    text = get_message(75, 0, inserts);
  } else {
    std::string inserts[9];
    text = get_message(92, 0, inserts);
    traceback = true;
  }
  size_t count = traceback ? blocks.size() : (blocks.empty() ? 0 : 1);
  StackScan stack(&own);
  for (size_t i = 0; i < count; ++i) {
    text += "\r\n";
    text += block_line(blocks[i], i == 0, failing_address, record, stack);
  }
  if ((options & kMsgReturn) && text_out != nullptr) {
    auto *block = static_cast<uint8_t *>(ORXPPGDA(static_cast<uint32_t>(text.size() + 2)));
    uint16_t len = static_cast<uint16_t>(text.size());
    std::memcpy(block, &len, 2);
    std::memcpy(block + 2, text.data(), text.size());
    *text_out = reinterpret_cast<char *>(block);
    if (length_out != nullptr)
      *length_out = static_cast<int32_t>(text.size());
  } else {
    put_text(text);
  }
  pliPopConditionRecord();
}

} // namespace pli

extern "C" {

int32_t ORXPMGET(const void *token, int32_t, const char *const *inserts, char *buffer,
                 int32_t *buffer_size, int32_t *length) {
  int32_t size = buffer_size != nullptr ? *buffer_size : kMessageBufferSize;
  if (size <= 0) {
    *length = 0;
    return 1;
  }
  std::memset(buffer, 0, static_cast<size_t>(size));
  const auto *t = static_cast<const uint8_t *>(token);
  int16_t severity;
  uint16_t number;
  std::memcpy(&severity, t, 2);
  std::memcpy(&number, t + 2, 2);
  const char kLetters[] = "IWESC";
  char letter = severity >= 0 && severity <= 4 ? kLetters[severity] : 'S';
  auto insert = [&](int n) -> const char * {
    const char *s = inserts != nullptr ? inserts[n] : nullptr;
    return s != nullptr ? s : "";
  };
  std::string out;
  const std::string *text = find_text(number);
  int32_t status = 0;
  if (text == nullptr) {
    // No text for the number: its identifier, severity and inserts.
    char id[16];
    std::snprintf(id, sizeof id, "ORX%04u%c", static_cast<unsigned>(number), letter);
    out = id;
    for (int n = 0; n < 9; ++n) {
      if (*insert(n) != '\0') {
        out += ' ';
        out += insert(n);
      }
    }
    status = 1;
  } else {
    for (size_t i = 0; i < text->size(); ++i) {
      char c = (*text)[i];
      if (c == '%' && i + 1 < text->size() && (*text)[i + 1] >= '1' && (*text)[i + 1] <= '9') {
        out += insert((*text)[i + 1] - '1');
        ++i;
      } else {
        out += c;
      }
    }
    if (out.size() > 7 && out[7] == ':')
      out[7] = letter;
    else if (out.size() >= 10)
      out = "  " + out.substr(10);
  }
  size_t n = out.size() < static_cast<size_t>(size) ? out.size() : static_cast<size_t>(size);
  std::memcpy(buffer, out.data(), n);
  *length = static_cast<int32_t>(n);
  return status;
}

void ORXPMPUT(int32_t length, const char *text) {
  if (length <= 0 || text == nullptr)
    return;
  std::string lines;
  int32_t start = 0;
  for (int32_t i = 0; i <= length; ++i) {
    bool at_end = i == length;
    if (at_end || (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n')) {
      lines.append(text + start, static_cast<size_t>(i - start));
      lines += '\n';
      start = i + 2;
      ++i;
    }
  }
  size_t done = 0;
  while (done < lines.size()) {
    ssize_t w = ::write(2, lines.data() + done, lines.size() - done);
    if (w <= 0)
      break;
    done += static_cast<size_t>(w);
  }
}

} // extern "C"
