// GET ... COPY: the characters a GET consumed are written to the COPY file
// as lines.
#include "orxws20.h"
#include "pli_files.h"

#include <algorithm>

extern "C" {

void pliCopyInputEcho(PLI_FCB *in) {
  // Nothing is echoed before the first record or when nothing was consumed.
  if (!(in->stream_flags & 0x40) || (in->stream_flags & 0x08))
    return;
  auto *copy = reinterpret_cast<PLI_FILE_DCL *>(in->key_position);
  const char *record = static_cast<const char *>(in->current);
  const char *mark = static_cast<const char *>(in->record_cell);
  const int32_t end = std::min(in->position - 1, in->line_word);
  const int32_t start = mark != nullptr && mark >= record ? static_cast<int32_t>(mark - record) : 0;
  if (end <= start)
    return;
  PLI_STREAM_REQUEST request{};
  PLI_STREAM_ARGUMENTS args{0, copy, &request};
  pliFileCall(pliFileBlock(copy), PLI_OP_STREAM, &args);
  if (request.fcb != nullptr && request.active) {
    if (request.fcb->position > 0)
      pliEndLine(&request);
    pliPutChars(&request, record + start, end - start);
    pliEndLine(&request);
  }
  in->record_cell = const_cast<char *>(record) + std::max(end, 0);
}

} // extern "C"
