#include "msg_table.hpp"

#include "monitor_startup.hpp"
#include "msg_shared.hpp"
#include "orxdqmq1.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

MsgHashSlot slots[256];

// A format index outside the table shows as format 0 (hexadecimal).
MsgFormatEntry *formatOf(uint32_t index) {
  const uint16_t low = static_cast<uint16_t>(index);
  return MsgFmtQueryEntry(low < MsgFmtQueryCount() ? low : 0);
}

void queueLine(const char *format, auto... values) {
  if (!traceEnabled(TraceSwitch::MsgQueue))
    return;
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  VjdSpyWriteit(line);
}

bool isWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

} // namespace

const MsgHashSlot *MsgQueHashSlots() { return slots; }

int MsgQueAddMsg(const char *name, uint32_t number, int monitored, uint32_t mp1, uint32_t mp2,
                 int user) {
  auto *node = static_cast<MsgObjectNode *>(MsgAlloc(sizeof(MsgObjectNode), 0));
  node->next = nullptr;
  MsgObject &o = node->msg_obj;
  o.imsg = number;
  std::snprintf(o.name, sizeof o.name, "%s", name);
  o.mp1_index = o.mp1_index_default = mp1;
  o.mp1_formatter = o.mp1_formatter_default = formatOf(mp1);
  o.mp2_index = o.mp2_index_default = mp2;
  o.mp2_formatter = o.mp2_formatter_default = formatOf(mp2);
  o.mp1_work_index = o.mp2_work_index = 0;
  o.monitored = o.monitored_default = monitored;
  o.user_defined = o.newly_defined = user;

  const uint32_t index = number & 0xFF;
  MsgHashSlot &slot = slots[index];
  if (!slot.first) {
    slot.first = node;
    slot.msg_low = slot.msg_high = number;
  } else if (slot.first->msg_obj.imsg > number) {
    node->next = slot.first;
    slot.first = node;
    slot.msg_low = number;
  } else {
    MsgObjectNode *at = slot.first;
    while (at->next && at->next->msg_obj.imsg <= number)
      at = at->next;
    if (at->msg_obj.imsg == number) {
      MsgFree(node);
      return FALSE;
    }
    node->next = at->next;
    at->next = node;
    if (!node->next)
      slot.msg_high = number;
  }
  ++slot.msg_count;
  if (user)
    ++slot.cnt_umsg;
  queueLine("%s - slot=%ld msg=%ld msg_count=%ld msg_low=%ld msg_high=%ld", "MsgQueAddMsg",
            static_cast<long>(index), static_cast<long>(number), static_cast<long>(slot.msg_count),
            static_cast<long>(slot.msg_low), static_cast<long>(slot.msg_high));
  if (user && traceEnabled(TraceSwitch::MsgQueue))
    MsgPrintHashTable();
  return TRUE;
}

int MsgQueFreeMsg(uint32_t number) {
  traceRoutine("MsgQueFreeMsg - routine entered");
  MsgHashSlot &slot = slots[number & 0xFF];
  if (!slot.first || number < slot.msg_low || number > slot.msg_high) {
    traceRoutine("MsgQueFreeMsg - routine exiting(1) rc=FALSE");
    return FALSE;
  }
  MsgObjectNode *node = slot.first;
  if (node->msg_obj.imsg == number) {
    slot.first = node->next;
    if (slot.first)
      slot.msg_low = slot.first->msg_obj.imsg;
    else
      slot.msg_low = slot.msg_high = 0;
    --slot.msg_count;
    if (node->msg_obj.user_defined)
      --slot.cnt_umsg;
    MsgFree(node);
    MsgPrintHashTable();
    traceRoutine("MsgQueFreeMsg - routine exiting(2) rc=TRUE");
    return TRUE;
  }
  MsgObjectNode *before = nullptr;
  while (node && node->msg_obj.imsg < number) {
    before = node;
    node = node->next;
  }
  if (!node) {
    slot.msg_high = before->msg_obj.imsg;
    traceRoutine("MsgQueFreeMsg - routine exiting(3) rc=FALSE");
    return FALSE;
  }
  if (node->msg_obj.imsg != number) {
    traceRoutine("MsgQueFreeMsg - routine exiting(4) rc=FALSE");
    return FALSE;
  }
  before->next = node->next;
  if (!node->next)
    slot.msg_high = before->msg_obj.imsg;
  --slot.msg_count;
  if (node->msg_obj.user_defined)
    --slot.cnt_umsg;
  MsgFree(node);
  MsgPrintHashTable();
  traceRoutine("MsgQueFreeMsg - routine exiting(5) rc=TRUE");
  return TRUE;
}

MsgObject *MsgQueQueryMsgObjFromMsgID(uint32_t number) {
  traceRoutine("MsgQueQueryMsgObjFromMsgID - routine entered");
  const uint32_t index = number & 0xFF;
  MsgHashSlot &slot = slots[index];
  queueLine("%s%ld msg=%ld msg_count=%ld cnt_umsg=%ld msg_low=%ld msg_high=%ld",
            "MsgQueQueryMsgObjFromMsgID - slot=", static_cast<long>(index),
            static_cast<long>(number), static_cast<long>(slot.msg_count),
            static_cast<long>(slot.cnt_umsg), static_cast<long>(slot.msg_low),
            static_cast<long>(slot.msg_high));
  if (!slot.first || number < slot.msg_low || number > slot.msg_high) {
    traceRoutine("MsgQueQueryMsgObjFromMsgID - routine exiting(1) rc=NULL");
    return nullptr;
  }
  MsgObjectNode *node = slot.first, *before = nullptr;
  while (node && node->msg_obj.imsg < number) {
    queueLine("MsgQueQueryMsgObjFromMsgID - +++ loop pdata->msg_obj.imsg=%ld",
              static_cast<long>(node->msg_obj.imsg));
    before = node;
    node = node->next;
  }
  if (!node) {
    slot.msg_high = before->msg_obj.imsg;
    traceRoutine("MsgQueQueryMsgObjFromMsgID - routine exiting(2) rc=NULL");
    return nullptr;
  }
  if (node->msg_obj.imsg == number) {
    if (traceEnabled(TraceSwitch::Routine) || traceEnabled(TraceSwitch::MsgQueue)) {
      char line[256];
      std::snprintf(line, sizeof line, "MsgQueQueryMsgObjFromMsgID - routine exiting(3) rc=%p",
                    static_cast<void *>(&node->msg_obj));
      VjdSpyWriteit(line);
    }
    return &node->msg_obj;
  }
  traceRoutine("MsgQueQueryMsgObjFromMsgID - routine exiting(4) rc=NULL");
  return nullptr;
}

MsgObject *MsgQueNextMsgObject(const MsgObject *previous) {
  unsigned from = 0;
  if (previous) {
    const uint32_t number = previous->imsg;
    MsgHashSlot &slot = slots[number & 0xFF];
    if (slot.msg_high != number) {
      MsgObjectNode *last = nullptr;
      for (MsgObjectNode *node = slot.first; node; node = node->next) {
        if (node->msg_obj.imsg > number)
          return &node->msg_obj;
        last = node;
      }
      if (last)
        slot.msg_high = last->msg_obj.imsg;
    }
    from = (number & 0xFF) + 1;
  }
  for (unsigned i = from; i < 256; ++i)
    if (slots[i].first)
      return &slots[i].first->msg_obj;
  return nullptr;
}

uint32_t MsgQueCountMsgObjects() {
  uint32_t count = 0;
  for (const MsgHashSlot &slot : slots)
    count += slot.msg_count;
  return count;
}

int MsgQueFreeAllMsgObjects() {
  traceRoutine("MsgQueFreeAllMsgObjects - routine entered");
  for (MsgHashSlot &slot : slots) {
    for (MsgObjectNode *node = slot.first; node;) {
      MsgObjectNode *next = node->next;
      MsgFree(node);
      node = next;
    }
    slot = MsgHashSlot{};
  }
  MsgPrintHashTable();
  traceRoutine("MsgQueFreeAllMsgObjects - routine exiting rc=TRUE");
  return TRUE;
}

void MsgPrintHashTable() {
  if (!traceEnabled(TraceSwitch::MsgQueue))
    return;
  long total = 0;
  for (unsigned i = 0; i < 256; ++i) {
    long counted = 0;
    for (MsgObjectNode *node = slots[i].first; node; node = node->next)
      ++counted;
    total += counted;
    queueLine("%s - slot=%ld msgs=%ld count=%ld msg_low=%ld msg_high=%ld", "MsgPrintHashTable",
              static_cast<long>(i), counted, static_cast<long>(slots[i].msg_count),
              static_cast<long>(slots[i].msg_low), static_cast<long>(slots[i].msg_high));
  }
  queueLine("MsgQueInitializeMsgObjects - totalslot=%ld totalmsgs=%ld", 256L, total);
}

int MsgQueParseMsgTable(const char *text, size_t length, int user) {
  const char *at = text, *end = text + length;
  auto skip = [&] {
    while (at < end && isWhite(*at))
      ++at;
  };
  // strtoul on a field that may stand at the very end of the data.
  auto number = [&]() -> uint32_t {
    std::string field;
    const char *p = at;
    while (p < end && !isWhite(*p))
      field += *p++;
    char *stop = nullptr;
    const unsigned long value = std::strtoul(field.c_str(), &stop, 0);
    at += stop - field.c_str();
    return static_cast<uint32_t>(value);
  };
  skip();
  while (at < end && *at != '\x1A') {
    std::string name;
    while (at < end && !isWhite(*at))
      name += *at++;
    if (name.empty())
      return FALSE;
    if (name.size() > 255)
      name.resize(255);
    skip();
    if (at >= end)
      return FALSE;
    uint32_t fields[3];
    for (uint32_t &field : fields) {
      field = number();
      skip();
      if (at >= end)
        return FALSE;
    }
    const int monitored = *at == 'T';
    ++at;
    skip();
    MsgQueAddMsg(name.c_str(), fields[0], monitored, fields[1], fields[2], user);
  }
  return TRUE;
}

int MsgQueInitializeMsgObjects() {
  traceRoutine("MsgQueInitializeMsgObjects - routine entered");
  for (MsgHashSlot &slot : slots)
    slot = MsgHashSlot{};
  HMODULE library = resourceLibrary();
  if (HRSRC found = FindResourceA(library, MAKEINTRESOURCEA(14000), MAKEINTRESOURCEA(14001))) {
    const DWORD size = SizeofResource(library, found);
    if (const void *data = LockResource(LoadResource(library, found)))
      MsgQueParseMsgTable(static_cast<const char *>(data), size, FALSE);
  }
  MsgPrintHashTable();
  char fileName[256];
  loadText(10704, fileName);
  FILE *file = std::fopen(fileName, "rb");
  if (!file)
    return TRUE;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0)
    size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    fatalMessage(11805);
  }
  auto *bytes = static_cast<char *>(MsgAlloc(static_cast<uint32_t>(size), 1));
  const size_t got = std::fread(bytes, 1, static_cast<size_t>(size), file);
  std::fclose(file);
  if (got != static_cast<size_t>(size) ||
      !MsgQueParseMsgTable(bytes, static_cast<size_t>(size), TRUE)) {
    MsgFree(bytes);
    fatalMessage(11805);
  }
  MsgFree(bytes);
  MsgPrintHashTable();
  traceRoutine("MsgQueInitializeMsgObjects - routine exiting rc=TRUE");
  return TRUE;
}
