// Output to an attached program manager: stream output lines and condition
// messages go to the host's output entry instead of a file.
#include "orxws20.h"
#include "pli_files.h"

#include <cstring>
#include <string>

namespace {

// Calls the host's output entry with the inside-program-manager bit set.
int32_t send(const char tag[4], const char *text, int32_t length) {
  // Without a block or host word the result is 1, which pliPmStreamOutput treats like a failed
  // host call and turns into a transmit error.
  const PLI_PM_BLOCK *block = pliProgramManagerBlock();
  if (block == nullptr || block->host_word == nullptr)
    return 1;
  int32_t result = 0;
  JOK2EXSB[4] |= 0x80;
  reinterpret_cast<PLI_PM_SERVICE>(block->host_word)(tag, text, length, &result);
  JOK2EXSB[4] &= 0x7F;
  return result;
}

} // namespace

extern "C" {

// The 0x02 mark is set before raising and stays set, so if control comes back, the next
// pliPmStreamOutput call raises both conditions again before it sends. With 0x10 set, the mark is
// dropped and nothing is raised.
void pliPmTransmitError(PLI_FCB *fcb) {
  if (fcb->state_flags & 0x10) {
    fcb->state_flags &= static_cast<uint8_t>(~0x02);
    return;
  }
  fcb->state_flags |= 0x02;
  ORXPERRF(PLI_TRANSMIT, 20, 1, fcb->file);
  ORXPERRF(PLI_ERROR, 237, 3, fcb->file);
}

int32_t pliPmStreamOutput(PLI_FCB *fcb) {
  if (fcb->state_flags & 0x02)
    pliPmTransmitError(fcb);
  // The line with its carriage-control character in front.
  char *line = static_cast<char *>(fcb->current) - 1;
  // This length leaves out the control character, hence length + 1 in the send and the memset
  // below. For the text "AB\r\n" it drops from 4 to 2, and 3 bytes are sent.
  int32_t length = fcb->position;
  for (int32_t i = 0; i + 1 < length; ++i)
    if (line[1 + i] == '\r' && line[2 + i] == '\n') {
      length -= 2;
      break;
    }
  const bool print = (fcb->file != nullptr && (fcb->file->attributes & PLI_ATTR_PRINT_DECLARED)) ||
                     (fcb->attributes & PLI_ATTR_PRINT);
  const int32_t result = send(print ? "CPLI" : "CPLD", line, length + 1);
  std::memset(line, ' ', static_cast<size_t>(length) + 1);
  fcb->last_length = length;
  fcb->position = 0;
  fcb->sharing_flags &= static_cast<uint8_t>(~0x20);
  fcb->state_flags &= static_cast<uint8_t>(~0x80);
  if (result != 0)
    pliPmTransmitError(fcb);
  if ((fcb->attributes & PLI_ATTR_PRINT) && fcb->line_number != 0)
    ++fcb->line_number;
  if ((fcb->attributes & PLI_ATTR_PRINT) && !(fcb->stream_flags & 0x80) &&
      !(fcb->attributes & PLI_ATTR_STRING) && fcb->line_number > fcb->page_size) {
    fcb->stream_flags |= 0x80;
    fcb->line_number = fcb->page_size + 1;
    if (ORXPERRE(PLI_ENDPAGE, 22, 32, fcb->file) == 1) {
      line[0] = '1';
      ++fcb->page_number;
      fcb->stream_flags &= ~0x80u;
      fcb->line_number = 1;
    }
  }
  return 0;
}

void pliPmWriteText(int32_t length, const char *text) {
  if (length <= 0 || text == nullptr)
    return;
  const std::string copy = " " + std::string(text, static_cast<size_t>(length));
  size_t at = 0;
  // Text that ends in "\r\n" leaves at equal to copy.size(), so no empty last piece is sent.
  while (at < copy.size()) {
    size_t end = copy.find("\r\n", at);
    if (end == std::string::npos)
      end = copy.size();
    send("CPLD", copy.data() + at, static_cast<int32_t>(end - at));
    at = end + 2;
  }
}

} // extern "C"
