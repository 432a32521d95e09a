#include "window_select.hpp"

#include "monitor_startup.hpp"
#include "msg_shared.hpp"

#include <algorithm>
#include <cstdio>

namespace {

struct HwndNode {
  uint32_t handle;
  HwndNode *next;
  HwndNode *previous;
};

class HandleSet {
public:
  void run(int operation, uint32_t handle, int *flag) {
    if (!used_) {
      used_ = true;
      clear();
    }
    switch (operation) {
    case 0: {
      *flag = 0;
      for (HwndNode *n = first_; n && n->handle <= handle; n = n->next)
        if (n->handle == handle)
          *flag = 1;
      break;
    }
    case 1:
      if (*flag)
        add(handle);
      else
        remove(handle);
      break;
    case 2:
    case 3:
      clear();
      break;
    default:
      break;
    }
  }

private:
  void add(uint32_t handle) {
    HwndNode *before = nullptr, *at = first_;
    while (at && at->handle < handle) {
      before = at;
      at = at->next;
    }
    if (at && at->handle == handle)
      return;
    auto *node = static_cast<HwndNode *>(MsgAlloc(sizeof(HwndNode), 1));
    node->handle = handle;
    node->next = at;
    node->previous = before;
    if (at)
      at->previous = node;
    (before ? before->next : first_) = node;
  }
  void remove(uint32_t handle) {
    for (HwndNode *n = first_; n && n->handle <= handle; n = n->next)
      if (n->handle == handle) {
        (n->previous ? n->previous->next : first_) = n->next;
        if (n->next)
          n->next->previous = n->previous;
        MsgFree(n);
        return;
      }
  }
  void clear() {
    while (first_) {
      HwndNode *next = first_->next;
      MsgFree(first_);
      first_ = next;
    }
  }
  HwndNode *first_ = nullptr;
  bool used_ = false;
};

HandleSet monitoredSet, keptSet;

void routine(const char *name, const char *what) {
  char line[256];
  std::snprintf(line, sizeof line, "%s - routine %s", name, what);
  traceRoutine(line);
}

} // namespace

void MsgMhwndSettings(int operation, uint8_t *sortOrder, uint32_t *allWindows, uint32_t *unused) {
  switch (operation) {
  case 0:
  case 3: {
    const MonitorSettings &s = operation == 0 ? liveSettings() : defaultSettings();
    *sortOrder = static_cast<uint8_t>(s.word(532));
    *allWindows = s.word(536);
    *unused = s.word(540);
    break;
  }
  case 1: {
    MonitorSettings &s = liveSettings();
    s.setWord(532, (s.word(532) & ~0xFFu) | *sortOrder);
    s.setWord(536, *allWindows);
    s.setWord(540, *unused);
    break;
  }
  default:
    break;
  }
}

void MsgQueHwndSet(int operation, uint32_t handle, int *flag) {
  monitoredSet.run(operation, handle, flag);
}

void MsgQueSortHwndSet(int operation, uint32_t handle, int *flag) {
  keptSet.run(operation, handle, flag);
}

void MsgMhwndSortState(int operation, uint8_t *order) {
  static bool used = false;
  static uint8_t current = 0, previous = 0;
  if (!used) {
    used = true;
    uint8_t sort;
    uint32_t all, unused;
    MsgMhwndSettings(3, &sort, &all, &unused);
    current = previous = sort;
  }
  switch (operation) {
  case 0:
    *order = current;
    break;
  case 1:
    previous = current;
    current = *order;
    break;
  case 4:
    *order = previous;
    break;
  default:
    break;
  }
}

int MsgQueMonitorHwnd(HWND window) {
  routine("MsgQueMonitorHwnd", "entered");
  int rc = static_cast<int>(liveSettings().word(536));
  if (!rc) {
    int flag = 0;
    MsgQueHwndSet(0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)), &flag);
    rc = flag;
  }
  routine("MsgQueMonitorHwnd", rc ? "exiting rc=TRUE" : "exiting rc=FALSE");
  return rc;
}

HWND recordWindow(const MsgQueRecord &record) {
  const uint32_t value =
      msgque_word(record, MSGQUE_KIND) ? msgque_word(record, 4) : msgque_word(record, 48);
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

uint32_t recordMessage(const MsgQueRecord &record) {
  return msgque_word(record, MSGQUE_KIND) ? msgque_word(record, 8) : msgque_word(record, 44);
}

int MsgQueFilterMsg(const MsgQueRecord &record, MsgObject **object) {
  const HWND window = recordWindow(record);
  const uint32_t number = recordMessage(record);
  *object = nullptr;
  if (!MsgQueMonitorHwnd(window))
    return FALSE;
  *object = MsgQueQueryMsgObjFromMsgID(number);
  const MonitorSettings &s = liveSettings();
  if (s.word(488))
    return TRUE;
  if (*object)
    return (*object)->monitored ? TRUE : FALSE;
  return number < 0x400 ? (s.word(484) ? TRUE : FALSE) : (s.word(480) ? TRUE : FALSE);
}

namespace {

struct Fill {
  std::vector<WindowEntry> *list;
  int mode;
  uint8_t order;
  uint32_t pid;
  const WindowEntryTexts *texts;
  size_t parentIndex;
};

WindowEntry makeEntry(const Fill &fill, HWND window) {
  char *handleText = nullptr, *className = nullptr, *lastName = nullptr;
  uint32_t *lastHandle = nullptr;
  int changed = 0;
  windowHandleText(window, &handleText, &lastHandle, &changed);
  classNameText(window, &className, &lastName, &changed);
  WindowEntry entry;
  entry.handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
  const WindowEntryTexts &t = *fill.texts;
  entry.text = fill.order == 2 ? std::string(handleText) + t.separator + t.separator2 + className
                               : std::string(className) + t.separator + t.separator2 + handleText;
  MsgFree(handleText);
  MsgFree(lastHandle);
  MsgFree(className);
  MsgFree(lastName);
  int flag = 0;
  if (fill.mode == 0 || fill.mode == 1)
    MsgQueHwndSet(0, entry.handle, &flag);
  else if (fill.mode == 3)
    MsgQueSortHwndSet(0, entry.handle, &flag);
  entry.selected = flag != 0;
  return entry;
}

size_t insert(Fill &fill, WindowEntry entry, size_t atIndex) {
  auto &list = *fill.list;
  if (fill.order == 0) {
    list.insert(list.begin() + static_cast<long>(atIndex), std::move(entry));
    return atIndex;
  }
  auto at =
      std::upper_bound(list.begin(), list.end(), entry,
                       [](const WindowEntry &a, const WindowEntry &b) { return a.text < b.text; });
  const auto index = static_cast<size_t>(at - list.begin());
  list.insert(at, std::move(entry));
  return index;
}

BOOL CALLBACK childWindow(HWND window, LPARAM param) {
  Fill &fill = *reinterpret_cast<Fill *>(param);
  insert(fill, makeEntry(fill, window), fill.parentIndex + 1);
  return TRUE;
}

BOOL CALLBACK topWindow(HWND window, LPARAM param) {
  Fill &fill = *reinterpret_cast<Fill *>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != fill.pid)
    return TRUE;
  fill.parentIndex = insert(fill, makeEntry(fill, window), 0);
  EnumChildWindows(window, childWindow, param);
  return TRUE;
}

} // namespace

void MsgListBoxSort(std::vector<WindowEntry> &list, int mode, uint8_t order, uint32_t pid,
                    const WindowEntryTexts &texts) {
  routine("MsgListBoxSort", "entered");
  if (mode == 3)
    for (const WindowEntry &entry : list)
      if (entry.selected) {
        int on = 1;
        MsgQueSortHwndSet(1, entry.handle, &on);
      }
  list.clear();
  Fill fill{&list, mode, order, pid, &texts, 0};
  EnumWindows(topWindow, reinterpret_cast<LPARAM>(&fill));
  if (mode == 3) {
    int none = 0;
    MsgQueSortHwndSet(3, 0, &none);
  }
  routine("MsgListBoxSort", "exiting");
}
