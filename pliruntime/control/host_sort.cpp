// The host sort entries: the statements go to an interface module fetched by
// name, records are exchanged with the program's E15 and E35 exits, and the
// module's return codes become the program's return code or ERROR.
#include "control.h"
#include "orxws20.h"
#include "pli_sort.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kGroup = 211;
// Upper bound for a record in either direction. It equals the 0x7FFF mask in call_e35, so a masked
// length stays within a buffer of this size.
constexpr int32_t kMaxRecord = 32767;

using HostModule = void (*)(const char *program, const int32_t *program_length,
                            const int32_t *eight, const int32_t *function, void *a,
                            int32_t *a_length, int32_t *code, const void *b,
                            const int32_t *b_length, const void *prefix,
                            const int32_t *prefix_length);

// One control shared by the four entries: fetch_module fills it and finish releases it, so each
// start is paired with a finish.
PLI_FETCH_CONTROL g_module{nullptr, nullptr};

// One exchange with the interface module.
struct HostSort {
  HostModule module = nullptr;
  std::string a_text, b_text, prefix;
  bool has_prefix = false;
  // a_length and code travel both ways. a_length carries the statement's length at the start and a
  // record's length afterwards; code carries the exits value in and the module's result out, and
  // the record loops run while it is 0.
  int32_t a_length = 0, b_length = 0, prefix_length = 0, code = 0;

  // Function 1 starts the sort, 2 passes a record in or, in ORXPSRTC, fetches one, and 3 ends the
  // input and, in ORXPSRTD, fetches sorted records. The RECORD statement and prefix go along on
  // each call.
  void call(int32_t function, void *a) {
    static const int32_t kSix = 6, kEight = 8;
    module("havlin", &kSix, &kEight, &function, a, &a_length, &code, b_text.data(), &b_length,
           has_prefix ? prefix.data() : nullptr, &prefix_length);
  }
};

// A module code outside `accepted`: ERROR 9207 with the code shown.
bool accepted(int32_t code, std::initializer_list<int32_t> accepted) {
  // An empty list matches nothing, so accepted(code, {}) raises the condition whatever the code
  // is.
  for (int32_t c : accepted)
    if (c == code)
      return true;
  pliThreadTia()->current->insert_value = code;
  ORXPERRC(PLI_ERROR, kGroup, 7);
  return false;
}

// The length 14 counts the name's characters without the terminating null.
bool fetch_module(HostSort &h) {
  static const char kName[] = "k590/_ORXPXASM";
  PLI_DESCRIPTOR d{};
  d.str.cls = 2;
  d.str.form = PLI_FORM_CHAR;
  d.str.length = 14;
  ORXPFRF(&g_module, kName, &d);
  h.module = reinterpret_cast<HostModule>(g_module.entry);
  return h.module != nullptr;
}

// Module code 1 is a normal end and becomes return code 0; other codes pass through unchanged. The
// entry test lets this run after a failed fetch too.
void finish(HostSort &h, int32_t *return_code) {
  if (g_module.entry != nullptr)
    ORXPFRR(&g_module);
  *return_code = h.code == 1 ? 0 : h.code;
}

void call_e35(const PLI_SORT_EXIT &e35, const char *record, int32_t length) {
  // The exit works on its own copy, so whatever it does to the record cannot reach the buffer
  // shared with the module.
  const std::string copy(record, static_cast<size_t>(length & 0x7FFF));
  PLI_DESCRIPTOR d{};
  d.str.cls = 2;
  d.str.form = PLI_FORM_CHAR;
  d.str.flags = 2;
  d.str.length = static_cast<uint32_t>(copy.size());
  // With this linkage bit the exit takes one locator, an address pair of data and descriptor;
  // otherwise it takes the two as separate arguments.
  if (e35.linkage & 0x100) {
    const void *locator[2] = {copy.data(), &d};
    reinterpret_cast<PLI_SORT_E35_LOCATOR>(e35.entry)(locator, e35.environment);
  } else {
    reinterpret_cast<PLI_SORT_E35>(e35.entry)(copy.data(), &d, e35.environment);
  }
}

// Starts the module: false when the entry is finished after the start call.
bool start(HostSort &h, const void *sort_statement, const void *record_statement,
           const void *prefix, const PLI_DESCRIPTOR *descriptors, int prefix_index, int32_t exits,
           bool variable) {
  h.a_text = pli::operand_ascii(sort_statement, &descriptors[0]);
  h.b_text = pli::operand_ascii(record_statement, &descriptors[1]);
  // The sign marks variable-length records: a 30-character SORT statement is passed as 30 for type
  // F and as -30 for type V.
  h.a_length = static_cast<int32_t>(h.a_text.size()) * (variable ? -1 : 1);
  h.b_length = static_cast<int32_t>(h.b_text.size());
  h.has_prefix = prefix != nullptr;
  if (h.has_prefix)
    h.prefix = pli::operand_ascii(prefix, &descriptors[prefix_index]);
  h.prefix_length = static_cast<int32_t>(h.prefix.size());
  // Tells the module which exits take part: 0 for none, 2 for E15, 3 for E35, 4 for both. The call
  // overwrites it with the result.
  h.code = exits;
  if (!fetch_module(h))
    return false;
  h.call(1, h.a_text.data());
  // Codes 1 and 16 end the sort without a condition; finish reports them as 0 and 16.
  if (h.code == 1 || h.code == 16)
    return false;
  if (h.code != 0) {
    accepted(h.code, {});
    return false;
  }
  return true;
}

// The RECORD statement where LENGTH is required; 0 when it is not usable.
int32_t required_length(const void *record_statement, const PLI_DESCRIPTOR *descriptor,
                        char &type) {
  // A length the parser leaves untouched stays at -1 and fails the test below.
  int32_t length = -1;
  if (pliSortParseRecordStatement(record_statement, descriptor, &type, &length) != 0)
    return 0;
  if (length <= 0) {
    ORXPERRC(PLI_ERROR, kGroup, 4);
    return 0;
  }
  return length;
}

// E15 into the module; the exit's last code (8 when the input ended).
int32_t e15_phase(HostSort &h, const PLI_SORT_EXIT &e15, std::string &buffer, bool variable,
                  bool pad, int32_t *return_code) {
  // The two extra bytes hold the length prefix of a VARYING result in front of a record of maximum
  // size.
  std::string area(2 + kMaxRecord, '\0');
  const PLI_DESCRIPTOR *result = e15.result;
  int32_t exit_code = 0;
  while (h.code == 0 && exit_code == 0) {
    reinterpret_cast<PLI_SORT_E15>(e15.entry)(area.data(), e15.environment);
    // The buffer's size is the LENGTH value. It stays the record length for type F, whatever the
    // exit's result descriptor says.
    int32_t length = static_cast<int32_t>(buffer.size());
    const char *data = area.data();
    if (variable && result != nullptr) {
      if (result->str.form == PLI_FORM_CHAR_VARYINGZ) {
        length = static_cast<int32_t>(strnlen(area.data(), kMaxRecord));
      } else if (result->str.form == PLI_FORM_CHAR_VARYING) {
        length = static_cast<int32_t>(pli::varying_prefix(area.data(), result));
        data = area.data() + 2;
      } else {
        length = static_cast<int32_t>(result->str.length);
      }
    }
    // With LENGTH 80, a VARYING result of 100 characters is cut to 80, so the copy cannot run past
    // the buffer.
    length = std::min({length, kMaxRecord, static_cast<int32_t>(buffer.size())});
    std::memcpy(buffer.data(), data, static_cast<size_t>(length));
    // Blanks cover what a longer record before this one left in the buffer.
    if (pad)
      std::fill(buffer.begin() + length, buffer.end(), ' ');
    h.a_length = length;
    exit_code = ORXPBRCG();
    // Code 8 means the input has ended: what the exit left in its area is not passed as a record,
    // only the end of input is signalled.
    if (exit_code == 8) {
      h.call(3, buffer.data());
      accepted(h.code, {0, 1, 16, 20});
      return 8;
    }
    if (exit_code == 16) {
      *return_code = 16;
      // Both codes are set because finish stores h.code over *return_code. The module is not
      // called again.
      h.code = 16;
      return 16;
    }
    h.call(2, buffer.data());
    accepted(h.code, {0, 1, 16});
    // Any other exit code counts as "go on", so from here only the module's code can end the loop.
    exit_code = 0;
  }
  return exit_code;
}

} // namespace

extern "C" {

void ORXPSRTA(const void *sort_statement, const void *record_statement, const void *,
              int32_t *return_code, const void *prefix, const void *, const void *,
              const PLI_DESCRIPTOR *descriptors) {
  HostSort h;
  // The result is not needed: with no exits there are no records to exchange, and finish reports
  // the code either way.
  start(h, sort_statement, record_statement, prefix, descriptors, 4, 0, false);
  finish(h, return_code);
}

void ORXPSRTB(const void *sort_statement, const void *record_statement, const void *,
              int32_t *return_code, PLI_SORT_EXIT e15, const void *prefix, const void *,
              const void *, const PLI_DESCRIPTOR *descriptors) {
  char type = 'F';
  // Checked before the module is fetched, so an unusable RECORD statement gives 16 with nothing to
  // release.
  const int32_t length = required_length(record_statement, &descriptors[1], type);
  if (length == 0) {
    *return_code = 16;
    return;
  }
  HostSort h;
  std::string buffer(static_cast<size_t>(length), ' ');
  if (start(h, sort_statement, record_statement, prefix, descriptors, 5, 2, type == 'V'))
    e15_phase(h, e15, buffer, type == 'V', false, return_code);
  finish(h, return_code);
}

void ORXPSRTC(const void *sort_statement, const void *record_statement, const void *,
              int32_t *return_code, PLI_SORT_EXIT e35, const void *prefix, const void *,
              const void *, const PLI_DESCRIPTOR *descriptors) {
  HostSort h;
  if (start(h, sort_statement, record_statement, prefix, descriptors, 5, 3, false)) {
    std::string record(kMaxRecord, '\0');
    int32_t exit_code = 0;
    while (h.code == 0 && exit_code <= 8) {
      h.call(2, record.data());
      if (h.code != 0) {
        if (h.code != 1 && h.code != 16 && h.code != 20)
          accepted(h.code, {});
        break;
      }
      call_e35(e35, record.data(), h.a_length);
      exit_code = ORXPBRCG();
      // Any exit code above 8 becomes 16 here, while ORXPSRTD passes the exit's own code on: 12
      // gives 16 here and 12 there.
      if (exit_code > 8)
        h.code = 16;
    }
  }
  finish(h, return_code);
}

void ORXPSRTD(const void *sort_statement, const void *record_statement, const void *,
              int32_t *return_code, PLI_SORT_EXIT e15, PLI_SORT_EXIT e35, const void *prefix,
              const void *, const void *, const PLI_DESCRIPTOR *descriptors) {
  char type = 'F';
  const int32_t length = required_length(record_statement, &descriptors[1], type);
  if (length == 0) {
    *return_code = 16;
    return;
  }
  HostSort h;
  std::string buffer(static_cast<size_t>(std::max(length, kMaxRecord)), ' ');
  // e15_phase takes the buffer's size as its record limit, so the size must be LENGTH during
  // input; it grows to kMaxRecord for the output.
  buffer.resize(static_cast<size_t>(length));
  // The call that ended the input has already put the first sorted record in the buffer, so the
  // loop below gives it to E35 before fetching the next one.
  if (start(h, sort_statement, record_statement, prefix, descriptors, 6, 4, type == 'V') &&
      e15_phase(h, e15, buffer, type == 'V', true, return_code) == 8 && h.code == 0) {
    buffer.resize(kMaxRecord);
    while (h.code == 0) {
      call_e35(e35, buffer.data(), h.a_length);
      const int32_t exit_code = ORXPBRCG();
      if (exit_code > 8) {
        h.code = exit_code;
        break;
      }
      h.call(3, buffer.data());
      accepted(h.code, {0, 1, 16});
    }
  }
  finish(h, return_code);
}

} // extern "C"
