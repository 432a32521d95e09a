// The table of known window messages: 256 slots by the number's low byte,
// each a chain sorted by number.
#pragma once

#include "msg_format.hpp"

#include <cstddef>
#include <cstdint>

struct MsgObject {
  uint32_t imsg;
  char name[256];
  MsgFormatEntry *mp1_formatter;
  MsgFormatEntry *mp1_formatter_default;
  uint32_t mp1_work_index;
  uint32_t mp1_index;
  uint32_t mp1_index_default;
  MsgFormatEntry *mp2_formatter;
  MsgFormatEntry *mp2_formatter_default;
  uint32_t mp2_work_index;
  uint32_t mp2_index;
  uint32_t mp2_index_default;
  int32_t monitored;
  int32_t monitored_default;
  int32_t user_defined;
  int32_t newly_defined;
};

struct MsgObjectNode {
  MsgObjectNode *next;
  MsgObject msg_obj;
};

struct MsgHashSlot {
  MsgObjectNode *first;
  uint32_t cnt_umsg;
  uint32_t msg_count;
  uint32_t msg_low;
  uint32_t msg_high;
};

// The program's table (for tests and the dialogs' walks).
const MsgHashSlot *MsgQueHashSlots();

int MsgQueInitializeMsgObjects();
int MsgQueAddMsg(const char *name, uint32_t number, int monitored, uint32_t mp1, uint32_t mp2,
                 int user);
int MsgQueFreeMsg(uint32_t number);
int MsgQueFreeAllMsgObjects();
MsgObject *MsgQueQueryMsgObjFromMsgID(uint32_t number);
MsgObject *MsgQueNextMsgObject(const MsgObject *previous);
uint32_t MsgQueCountMsgObjects();
int MsgQueParseMsgTable(const char *text, size_t length, int user);
void MsgPrintHashTable();
