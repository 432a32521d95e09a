// SessionThreadsContainer: the upper list of the session window, a tree of
// the debugged processes, their threads and one row per thread property
// (execution state, enablement, thread number), kept in step with the
// toolkit's thread change list.
#pragma once

#include "bindings/process_tk.hpp"
#include "bindings/thread_tk.hpp"
#include "windows/list_container_base.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GeneralSettings;
class IWindow;
class SessionServices;

// One row of the threads tree; the kind tells the rows apart.
class ThreadsContainerRow : public IContainerObject {
public:
  enum Kind : uint8_t {
    processKind = 0,
    threadKind = 1,
    stateKind = 2,
    enablementKind = 3,
    numberKind = 4
  };
  explicit ThreadsContainerRow(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }

private:
  Kind kind_;
};

class ProcessRow : public ThreadsContainerRow {
public:
  ProcessRow(const std::string &name, uint32_t processId, uint32_t word, uint8_t state);
  const std::string &name() const { return name_; }
  uint32_t processId() const { return processId_; }
  uint32_t word() const { return word_; }
  uint8_t state() const { return state_; }

private:
  std::string name_;
  uint32_t processId_;
  uint32_t word_;
  uint8_t state_;
};

class ThreadRow : public ThreadsContainerRow {
public:
  // The row texts are read through SERVICES, here and in the setters below.
  ThreadRow(uint32_t threadId, const SessionServices &services);
  uint32_t threadId() const { return threadId_; }

private:
  uint32_t threadId_;
};

class ThreadStateRow : public ThreadsContainerRow {
public:
  ThreadStateRow(uint8_t state, const SessionServices &services);
  uint8_t state() const { return state_; }
  // New text and mark; state 4 shows no value.
  void setState(uint8_t state, const SessionServices &services);

private:
  uint8_t state_ = 0;
};

class ThreadEnablementRow : public ThreadsContainerRow {
public:
  ThreadEnablementRow(uint8_t enablement, const SessionServices &services);
  uint8_t enablement() const { return enablement_; }
  void setEnablement(uint8_t enablement, const SessionServices &services);

private:
  uint8_t enablement_ = 0;
};

class ThreadNumberRow : public ThreadsContainerRow {
public:
  ThreadNumberRow(int32_t number, const SessionServices &services);
  int32_t number() const { return number_; }
  // New text and mark; -1 shows no value.
  void setNumber(int32_t number, const SessionServices &services);

private:
  int32_t number_ = 0;
};

// Processes by id, threads by id, a thread's children by kind (state,
// enablement, number). With sorting off the container is not sorted at all.
class ThreadsRowOrder : public IContainerControl::CompareFn {
public:
  explicit ThreadsRowOrder(bool sorting) : sorting_(sorting) {}
  bool sorting() const { return sorting_; }
  int isEqual(IContainerObject *first, IContainerObject *second,
              IContainerControl *container) const override;
  // The kind, then a process's or thread's id.
  bool sortKey(const IContainerObject *object, SortKey &key) const override;

private:
  bool sorting_;
};

class SessionThreadsContainer : public ListContainerBase {
public:
  static constexpr unsigned long windowId = 1003;
  // The general settings' session option that sorts the rows.
  static constexpr uint32_t sortOption = 0x04;

  // SORTING: the session option bit 0x04 of the general settings. The
  // thread and process requests go through SERVICES.
  SessionThreadsContainer(IWindow *owner, IWindow *parent, const std::string &title, bool sorting,
                          SessionServices &services);
  ~SessionThreadsContainer() override;

  const std::string &title() const { return title_; }
  const ThreadsRowOrder &order() const { return order_; }
  // The services its requests go through.
  SessionServices &services() const { return services_; }

  // Applies the toolkit's thread change list.
  void updateThreads();
  // Every thread row goes, with its rows: the program they ran in has gone.
  void removeThreadRows();
  // The row of PROCESSID, read from the active-process list and added when
  // there is none.
  ProcessRow *ensureProcessRow(uint32_t processId);
  ProcessRow *findProcessRow(uint32_t processId) const;
  // Among the threads of PROCESSID's row; with 0 (or no such row) among all
  // rows.
  ThreadRow *findThreadRow(uint32_t threadId, uint32_t processId) const;

  ThreadRow *selectedThreadRow() const;
  ThreadRow *selectedOrFirstThreadRow() const;
  uint32_t selectedThreadId() const;
  uint32_t selectedOrFirstThreadId() const;
  ProcessRow *selectedProcessRow() const;
  // The enablement under the selected thread (0 when it has no enablement
  // row); a cursored process row is fatal ("DSCT 1.0").
  uint8_t selectedThreadEnablement() const;
  void selectFirstRow();

  // The enablement row's action (and menu items 1802, 1803): freezes a
  // thawed selected thread, thaws a frozen one.
  void toggleSelectedThread();

  // The items of the thread menu 1800 and of the process menu 1840 that
  // the engine's capabilities and the row leave out.
  static std::vector<unsigned long> threadMenuRemovals(uint8_t enablement);
  static std::vector<unsigned long> processMenuRemovals(const ProcessRow &row);

  // The row order takes the sort flag and the rows are sorted with it.
  void setSorting(bool sorting);
  // The threads container's colours and font of the general settings.
  void applyListSettings(const GeneralSettings &settings);
  // The default action of the cursored row (double click or Enter).
  void openSelectedRow();
  // The pop-up menu of ROW at POSITION of the container.
  void showRowMenu(ThreadsContainerRow *row, const IPoint &position);
  // The detach commands of the process menu (1842, 1843, 1844) on ROW.
  void processRowCommand(ProcessRow &row, unsigned long command);
  // The commands of the rows' menus (1802, 1803, 1841-1844); false for the
  // others.
  bool runCommand(unsigned long command);

  // A colour (0x02) or font (0x20) set on the container goes into the
  // general settings.
  void takePresentation(unsigned long flags);

private:
  class Handler;
  static ThreadsContainerRow *rowOf(IContainerObject *object);
  // Among PROCESS's threads, or among all rows for none.
  ThreadRow *findThreadRowIn(uint32_t threadId, ProcessRow *process) const;
  void removeThreadRow(ThreadRow *row);
  // `freezable`: the engine can freeze threads (asked once per change list).
  void addThreadRow(uint32_t threadId, const ThreadTK::Info &info, ProcessRow *process,
                    bool freezable);
  bool updateThreadRow(ThreadRow *row, const ThreadTK::Info &info);
  // The processes and the threads of each: the thread's own rows are made
  // in their order and keep it.
  void sortProcessesAndThreads();

  // The thread rows by thread id (a thread id may be in several processes):
  // an open-addressed table, so a change list of thousands of threads costs
  // no allocation per thread.
  class ThreadRowIndex {
  public:
    void add(uint32_t threadId, ThreadRow *row);
    void remove(uint32_t threadId, const ThreadRow *row);
    // Each row of THREADID until VISIT answers true; that row, or null.
    template <typename Visit> ThreadRow *findIf(uint32_t threadId, Visit visit) const {
      if (size_ == 0)
        return nullptr;
      for (size_t i = home(threadId); slots_[i].row != nullptr; i = (i + 1) & (slots_.size() - 1))
        if (slots_[i].threadId == threadId && visit(slots_[i].row))
          return slots_[i].row;
      return nullptr;
    }

  private:
    struct Slot {
      uint32_t threadId = 0;
      ThreadRow *row = nullptr;
    };
    size_t home(uint32_t threadId) const;
    std::vector<Slot> slots_;
    size_t size_ = 0;
  };

  std::string title_;
  ThreadsRowOrder order_;
  SessionServices &services_;
  ProcessTK processTK_;
  ThreadTK threadTK_;
  std::unique_ptr<Handler> handler_;
  ThreadRowIndex threadIndex_;
};
