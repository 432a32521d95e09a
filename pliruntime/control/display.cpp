// DISPLAY and REPLY: to the standard streams, to the console device, or
// through a host's event handler; DELAY.
#include "control.h"

#include "win32/environment.h"
#include "win32/file.h"
#include "win32/sync.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

using namespace pli;

namespace {

// Longer text is cut, without raising a condition: messages in message_text, replies through
// reply_capacity.
constexpr uint32_t kMaxMessage = 126;
constexpr uint32_t kMaxReply = 72;
constexpr int32_t kMaxDelay = 86340000; // 23 hours 59 minutes

enum class Destination { Standard, Console, None };

// The variable is read on each call, so a change takes effect at the next DISPLAY. Unset or empty
// gives Standard, "std" in either case gives Standard, any other three characters give Console,
// and any other length, such as "FILE", gives None.
Destination destination() {
  char value[16] = {};
  const DWORD n = GetEnvironmentVariableA("ORX.DISPLAY", value, sizeof value);
  if (n == 0)
    return Destination::Standard;
  // A value too long for the buffer also ends here, because the call then returns the size it
  // needs instead of 3.
  if (n != 3)
    return Destination::None;
  std::string upper(value, 3);
  for (char &c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "STD" ? Destination::Standard : Destination::Console;
}

// The text is a copy already cut to kMaxMessage, so the conversion below can run in place without
// touching the program's own message.
std::string message_text(const void *message, const PLI_DESCRIPTOR *descriptor) {
  const uint32_t length = std::min(string_operand_length(message, descriptor), kMaxMessage);
  std::string text(reinterpret_cast<const char *>(string_operand_text(message, descriptor)),
                   length);
  if ((descriptor->str.flags & PLI_STR_EBCDIC) && !text.empty())
    pliEbcdicToAscii(text.data(), text.data(), static_cast<int32_t>(text.size()));
  return text;
}

// Every reply passed to fill_reply must first be cut to this length, since fill_reply itself does
// no checking.
uint32_t reply_capacity(const PLI_DESCRIPTOR *descriptor) {
  return std::min(descriptor->str.length, kMaxReply);
}

// Stores the reply by the target's type.
void fill_reply(void *target, const PLI_DESCRIPTOR *descriptor, std::string reply) {
  // Replies arrive in ASCII. The string was passed by value, so it can be converted in place.
  if ((descriptor->str.flags & PLI_STR_EBCDIC) && !reply.empty())
    pliAsciiToEbcdic(reply.data(), reply.data(), static_cast<int32_t>(reply.size()));
  auto *bytes = static_cast<uint8_t *>(target);
  const auto length = static_cast<uint32_t>(reply.size());
  switch (descriptor->str.form) {
  case PLI_FORM_CHAR_VARYINGZ:
    std::memcpy(bytes, reply.data(), length);
    // A reply that fills the target puts this zero at offset str.length, one byte beyond the text.
    bytes[length] = 0;
    break;
  case PLI_FORM_CHAR_VARYING:
    store_varying_prefix(bytes, length, descriptor);
    std::memcpy(bytes + 2, reply.data(), length);
    break;
  default: {
    std::memcpy(bytes, reply.data(), length);
    uint8_t blank = ' ';
    // The padding blank goes through the same conversion as the text. A 5-character reply in a
    // target of length 8 is followed by 3 such blanks.
    if (descriptor->str.flags & PLI_STR_EBCDIC)
      pliAsciiToEbcdic(&blank, &blank, 1);
    std::memset(bytes + length, blank, descriptor->str.length - length);
  }
  }
}

void display_standard(const std::string &text, void *reply, const PLI_DESCRIPTOR *rdesc) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  // Without the flush the prompt could still sit in the buffer while the program waits for the
  // answer.
  std::fflush(stdout);
  if (reply == nullptr)
    return;
  const uint32_t capacity = reply_capacity(rdesc);
  std::string answer;
  // The line is read to its end even when the reply is full, so the surplus is not taken as the
  // next answer. End of file at once gives an empty reply.
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
    if (answer.size() < capacity)
      answer.push_back(static_cast<char>(c));
  fill_reply(reply, rdesc, std::move(answer));
}

void display_console(const std::string &text, void *reply, const PLI_DESCRIPTOR *rdesc) {
  // These device names reach the console even when the standard streams are redirected.
  HANDLE out = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // Both handles are required, even for a message without a reply. The one that did open is closed
  // before the condition is raised.
  if (out == INVALID_HANDLE_VALUE || in == INVALID_HANDLE_VALUE) {
    if (out != INVALID_HANDLE_VALUE)
      CloseHandle(out);
    if (in != INVALID_HANDLE_VALUE)
      CloseHandle(in);
    ORXPERRC(PLI_ERROR, 12, 37);
    return;
  }
  const std::string line = text + "\r\n";
  DWORD written = 0;
  // A short write counts as a failure, and then no reply is read.
  const bool complete =
      WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
      written == line.size();
  std::string answer;
  if (complete && reply != nullptr) {
    const uint32_t capacity = reply_capacity(rdesc);
    char c = 0;
    DWORD got = 0;
    while (ReadFile(in, &c, 1, &got, nullptr) && got == 1 && c != '\n' && c != '\r')
      if (answer.size() < capacity)
        answer.push_back(c);
  }
  // The handles are closed before the condition below is raised, so they are not left open if
  // control does not come back.
  CloseHandle(out);
  CloseHandle(in);
  if (!complete) {
    ORXPERRC(PLI_ERROR, 12, 37);
    return;
  }
  if (reply != nullptr)
    fill_reply(reply, rdesc, std::move(answer));
}

// Under a program manager the host's service routine gets the text as a
// "CPLI" request, with a leading blank; no reply is read.
bool display_to_program_manager(const std::string &text) {
  // False tells the caller to fall back on destination(); true means the text has been handed
  // over, whatever result the host gave.
  if (!(ORXPPTCA[0] & 0x01))
    return false;
  const PLI_PM_BLOCK *block = pliProgramManagerBlock();
  if (block == nullptr || block->host_word == nullptr)
    return false;
  const std::string line = " " + text;
  int32_t result = 0;
  // The bit is on only for the duration of the host call and is cleared afterwards, whatever it
  // was before.
  JOK2EXSB[4] |= 0x80;
  reinterpret_cast<PLI_PM_SERVICE>(block->host_word)("CPLI", line.data(),
                                                     static_cast<int32_t>(line.size()), &result);
  JOK2EXSB[4] &= 0x7F;
  return true;
}

// The event-handler table: the named slots hold their event's name until a
// host stores a handler.
const char *const kEventNames[32] = {nullptr,
                                     "load_dll",
                                     "free_dll",
                                     "display",
                                     "displayr",
                                     "msg_out",
                                     "msg_out_&_prompt",
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     "open_res_char",
                                     "open_error",
                                     "openfileptr",
                                     "closefileptr"};

// A slot holds a handler, its event's name or null. Go through event_table, which puts the names
// in on first use and leaves stored handlers alone afterwards.
void *g_event_handlers[32] = {};
bool g_event_table_ready = false;

void **event_table() {
  if (!g_event_table_ready) {
    for (int i = 0; i < 32; ++i)
      g_event_handlers[i] = const_cast<char *>(kEventNames[i]);
    g_event_table_ready = true;
  }
  return g_event_handlers;
}

// Slots 7 and 8 can be set although they have no name in the table.
bool settable(int32_t slot) { return (slot >= 1 && slot <= 8) || (slot >= 16 && slot <= 19); }

} // namespace

extern "C" {

void ORXPJDSA(const void *message, const PLI_DESCRIPTOR *descriptor, void *reply,
              const PLI_DESCRIPTOR *reply_descriptor) {
  const std::string text = message_text(message, descriptor);
  // A reply needs a prompt: an empty message is an error here, while without a reply it is
  // displayed as an empty line.
  if (reply != nullptr && text.empty()) {
    ORXPERRC(PLI_ERROR, 12, 5);
    return;
  }
  // The lock is held while waiting for the answer, so another thread's DISPLAY cannot come between
  // a prompt and its reply.
  pli::LockGuard lock(pli::RunTimeLock::Display);
  if (display_to_program_manager(text))
    return;
  switch (destination()) {
  case Destination::Standard:
    display_standard(text, reply, reply_descriptor);
    return;
  case Destination::Console:
    display_console(text, reply, reply_descriptor);
    return;
  // The message is dropped and the reply target keeps its old value.
  case Destination::None:
    return;
  }
}

void ORXPJDLY(int32_t milliseconds) {
  if (milliseconds <= 0)
    return;
  Sleep(static_cast<DWORD>(std::min(milliseconds, kMaxDelay)));
}

// Other slots are ignored without a report. Storing null switches the event off, since ORXPEVHC
// skips null.
void ORXPEVHR(int32_t slot, void *handler) {
  if (settable(slot))
    event_table()[slot] = handler;
}

// The result can be the address of the event's name rather than code: slot 3 yields "display"
// until a handler is stored.
void *ORXPEVHQ(int32_t slot, void **handler) {
  void *found = slot >= 0 && slot < 32 ? event_table()[slot] : nullptr;
  if (handler != nullptr)
    *handler = found;
  return found;
}

void ORXPEVHC(PLI_EVENT_BLOCK *block, void *argument) {
  const int32_t slot = block->event;
  if (slot < 0 || slot >= 32)
    return;
  void **table = event_table();
  void *handler = table[slot];
  // The comparison is by address, which works because event_table stored these same pointers.
  // Without it the name's text would be called as code.
  if (handler == nullptr || handler == kEventNames[slot])
    return;
  // The handler also receives the address of the following slot, or null for slot 31.
  reinterpret_cast<PLI_EVENT_HANDLER>(handler)(block, argument,
                                               slot + 1 < 32 ? &table[slot + 1] : nullptr);
}

void ORXPEDSA(const void *message, const PLI_DESCRIPTOR *descriptor, void *reply,
              const PLI_DESCRIPTOR *reply_descriptor, int32_t *status) {
  *status = 0;
  std::string text = message_text(message, descriptor);
  const uint32_t capacity = reply != nullptr ? reply_capacity(reply_descriptor) : 0;
  if (reply != nullptr && text.empty()) {
    ORXPERRC(PLI_ERROR, 12, 5);
    return;
  }
  // The handler writes its reply into this buffer and reports the length in the block.
  std::string answer(capacity, ' ');
  PLI_DISPLAY_EVENT data{static_cast<int32_t>(sizeof(PLI_DISPLAY_EVENT)), text.data(),
                         static_cast<int32_t>(text.size()), answer.data(),
                         static_cast<int32_t>(capacity)};
  PLI_EVENT_BLOCK block{};
  block.length = static_cast<int32_t>(sizeof block);
  // Slot 3 is "display" and slot 4 "displayr"; a reply target of length 0 also takes slot 3.
  block.event = capacity == 0 ? 3 : 4;
  std::memcpy(block.facility, "ORX", 3);
  block.flags = (ORXPPTCA[7] & 0x07) == 3 ? 0x80 : 0;
  block.data = &data;
  ORXPEVHC(&block, nullptr);
  // With no handler stored the block stays zero, so there is no error, the status is 0 and the
  // reply target is unchanged.
  if (block.error != 0) {
    ORXPERRC(PLI_ERROR, 12, 37);
    return;
  }
  // The reported length is not relied on: with a capacity of 72, 100 becomes 72 and -5 becomes 0,
  // which keeps the copy inside the buffer.
  const auto length = static_cast<uint32_t>(std::clamp<int32_t>(block.reply_length, 0, capacity));
  *status = static_cast<int32_t>(length);
  // An empty reply leaves the target as it was, unlike display_standard, which would blank it.
  if (reply != nullptr && length > 0)
    fill_reply(reply, reply_descriptor, answer.substr(0, length));
}

} // extern "C"
