// ORXDQMQ1: the window-message queue library of the message monitor. It
// captures the window messages of one process on this system's window core
// and queues them as 80-byte records; it also writes the monitor's trace.
#pragma once

#include <windows.h>

#include <stdint.h>

// The captured-message record: twenty little-endian 32-bit words, read and
// written through msgque_word and msgque_set_word.
struct MsgQueRecord {
  unsigned char bytes[80];
};

// Word offsets in a record.
enum MsgQueOffset : unsigned {
  MSGQUE_KIND = 0,       // nonzero: retrieved (posted); zero: sent
  MSGQUE_MSG = 4,        // MSG: window, message, wParam, lParam, time, x, y
  MSGQUE_CWP = 36,       // CWPSTRUCT: lParam, wParam, message, window
  MSGQUE_SENT_HEX = 52,  // sent: the answer
  MSGQUE_SENT_DEC1 = 56, // sent: the target window's process
  MSGQUE_SENT_DEC2 = 60, // sent: the time
  MSGQUE_DEC1 = 64,      // the monitored process
  MSGQUE_DEC2 = 68,      // its thread
  MSGQUE_FLAG1 = 72,     // the window is the program's own
  MSGQUE_FLAG2 = 76,     // sent by the program
};

inline uint32_t msgque_word(const MsgQueRecord &record, unsigned offset) {
  const unsigned char *at = record.bytes + offset;
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

inline void msgque_set_word(MsgQueRecord &record, unsigned offset, uint32_t value) {
  for (unsigned i = 0; i < 4; ++i)
    record.bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The indicator message posted to the display window while records wait.
#define MSGQUE_INDICATOR 1031

extern "C" {
// The queue handle; -1 when no queue can be opened.
int VjdVjdbgInitialize(void);
int VjdVjdbgRegisterPID(int handle, DWORD pid);
int VjdVjdbgSetMsgDspHwnd(int handle, HWND window);
int VjdVjdbgSetMonitorMsgToApp(int handle, int flag);
int VjdVjdbgSetMonitorMsgFromApp(int handle, int flag);
int VjdVjdbgSetMonitorSendMsg(int handle, int flag);
int VjdVjdbgSetMonitorPostMsg(int handle, int flag);
// 1 captures, 0 suspends; 0 answered: refused.
int VjdVjdbgSetMonitorMsg(int handle, int flag);
// Nonzero: the oldest record was copied to RECORD and dequeued.
int VjdVjdbgRemoveMsg(int handle, MsgQueRecord *record);
int VjdVjdbgMsgClose(int handle);
// One trace line (at most 255 characters) on standard error.
int VjdSpyWriteit(const char *text);
}
