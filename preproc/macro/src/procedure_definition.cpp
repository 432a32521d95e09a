// The macro directory's entries and the entry names of a procedure definition.
#include "macro_dictionary.h"
#include "macro_procedures.h"
#include "macro_run.h"
#include "macro_storage.h"
#include "macro_text.h"

#include <cstdint>
#include <cstring>

namespace pp::macro {

uint8_t *procedureEntry(int32_t number) {
  return ZAMKUTR(currentRun()->pass_table, (number - 1) * PT_ENTRY_SIZE);
}

int32_t newProcedure() {
  MACRO_RUN_STATE &r = *currentRun();
  // An activation names its procedure in 16 bits: no more can be held.
  if (r.pass_count >= INT16_MAX)
    terminate(9400);
  if (r.pass_count >= r.pass_room) {
    int32_t more = PT_GROWTH * PT_ENTRY_SIZE;
    ZAMKUEXT(r.pass_table, &more);
    r.pass_room += PT_GROWTH;
  }
  if (r.item_buffer == nullptr) {
    // Compiled code begins with the first procedure: the buffer its items are built in, a table
    // that is never extended, so its address holds until the run ends.
    int32_t size = TT_DATA_SIZE;
    r.item_buffer = ZAMKUTR(ZAMKUALB(&size, 0, KIND_OTHER), 0);
  }
  const int32_t number = ++r.pass_count;
  std::memset(procedureEntry(number), 0, PT_ENTRY_SIZE);
  r.current_pass = number;
  return number;
}

int32_t findProcedure(const char *name, int32_t length, int32_t mode) {
  MACRO_RUN_STATE &r = *currentRun();
  char saved[100];
  std::memcpy(saved, r.current_name, sizeof saved);
  const int32_t saved_length = r.current_name_length;
  std::memset(r.current_name, ' ', sizeof r.current_name);
  std::memcpy(r.current_name, name, static_cast<size_t>(length));
  r.current_name_length = length;
  int32_t result = mode;
  ZAMKUDIR(&result, 0);
  std::memcpy(r.current_name, saved, sizeof saved);
  r.current_name_length = saved_length;
  return result;
}

bool defineEntryName(const char *name, int32_t length, InvocationForm form) {
  MACRO_RUN_STATE &r = *currentRun();
  if (findProcedure(name, length) != 0) {
    report(8347, name, length);
    return false;
  }
  DICT_REQUEST request{};
  request.table = r.global_dictionary;
  request.function = DF_ATTRIBUTES;
  request.attributes[0] = DK_PROCEDURE;
  request.attributes[2] = static_cast<uint8_t>((form.statement ? DA2_STATEMENT_FORM : 0) |
                                               (form.no_parameters ? DA2_NO_PARAMETERS : 0));
  request.name_length = length;
  std::memcpy(request.name, name, static_cast<size_t>(length));
  ZAMKUDIC(&request);
  uint8_t *e = ZAMKUTR(r.global_dictionary, request.entry);
  if (!(request.function & DF_NOT_FOUND)) {
    // Declared before (ENTRY): the definition gives it its form.
    if (!(e[DE_KIND] & DK_PROCEDURE)) {
      report(8347, name, length);
      return false;
    }
    e[DE_ATTR2] = static_cast<uint8_t>((e[DE_ATTR2] & ~(DA2_STATEMENT_FORM | DA2_NO_PARAMETERS)) |
                                       request.attributes[2]);
  }
  findProcedure(name, length, 1);
  return true;
}

} // namespace pp::macro
