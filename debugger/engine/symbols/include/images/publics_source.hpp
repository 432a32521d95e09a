// An object with a list of public entries: an image (its exports) or a debug
// module (its publics).
#pragma once

#include "cul/cul_list.hpp"
#include "readers/debug_records.hpp"

class Publics_Source {
public:
  virtual ~Publics_Source();
  virtual CUL_Pointer_List<Entry_Record> &publics() = 0;
};

// Appends, in list order, the publics whose section's kind shares a bit with
// the mask; publics without a section are skipped.
void publics_of_kind(Publics_Source &source, CUL_Pointer_List<Entry_Record> &out, uint8_t mask);
