// The message queue window: one line per captured message that passes the
// filters, in up to sixteen columns.
#pragma once

#include "monitor_frame.hpp"
#include "msg_table.hpp"
#include "orxdqmq1.h"
#include "windows/list_container_base.hpp"

#include "icnrcol.hpp"
#include "icnrobj.hpp"
#include "iframe_handler.hpp"
#include "imenu_handler.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

class MsgQueLine;

// One column of the window.
struct MsgFieldInfo {
  void (*build)(MsgQueLine &line);
  uint32_t headingId;
  char heading[256];
  int32_t shown;
  int32_t changed;
  int32_t shownDefault;
};

unsigned MsgFieldCount();
MsgFieldInfo *MsgFieldEntry(unsigned index);
unsigned MsgFieldFirstParameterColumn();
unsigned MsgFieldSecondParameterColumn();
// Loads the headings and shown flags (the first queue window of the run).
void MsgFieldLoad();

class MsgQueLine : public IContainerObject {
public:
  MsgQueLine(const MsgQueRecord &record, MsgObject *object);
  ~MsgQueLine() override;

  std::string fieldText(unsigned long field) const override;
  const std::string &text(unsigned column) const { return texts_[column]; }
  void setText(unsigned column, std::string text) { texts_[column] = std::move(text); }
  const MsgQueRecord &record() const { return record_; }
  // The message's object now, or null (also when it was removed since).
  MsgObject *object() const;
  // The name and formatters as they were when the line was made.
  const char *savedName() const { return name_.c_str(); }
  bool hadObject() const { return hadObject_; }
  MsgFormatEntry *savedFormatter(int parameter) const { return formatters_[parameter]; }

private:
  std::array<std::string, 16> texts_;
  MsgQueRecord record_;
  bool hadObject_;
  std::string name_;
  MsgFormatEntry *formatters_[2];
};

class MonitorMainFrame;

class MsgQMain : public MonitorFrame {
public:
  explicit MsgQMain(MonitorMainFrame *mainFrame);
  ~MsgQMain() override;

  void MsgMSG_DB_MSG_INDICATORmsg();
  void MsgQueAddLine(std::unique_ptr<MsgQueLine> line);
  void MsgQueResetMaxMessages(uint32_t maximum);
  int MsgQueUpdateColumn(MsgFieldInfo &entry);
  int MsgQueSelectChange();
  void MsgWI_MSG_SUSPENDmsg();
  bool MsgQueCommand(unsigned long id);
  void MsgQueShutdown();

  ListContainerBase *list() const { return list_.get(); }
  IMenuBar *menuBar() const { return menu_.get(); }

private:
  class Handler : public IFrameHandler {
  public:
    explicit Handler(MsgQMain &window) : window_(window) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  protected:
    bool closed(IFrameEvent &event) override;

  private:
    MsgQMain &window_;
  };
  class MsgQueIndicatorHandler : public IHandler {
  public:
    explicit MsgQueIndicatorHandler(MsgQMain &window) : window_(window) {}
    bool dispatchHandlerEvent(IEvent &event) override;

  private:
    MsgQMain &window_;
  };
  void MsgAllocFieldInfo();
  void removeFirstLine();
  // Widens each column whose width the monitor chose (not one the user
  // dragged) to the text LINE shows in it, so names are read whole.
  void widenColumnsFor(const MsgQueLine &line);

  MonitorMainFrame *mainFrame_;
  std::unique_ptr<ListContainerBase> list_;
  std::vector<std::unique_ptr<IContainerColumn>> columns_;
  // The width the monitor last gave each column.
  std::vector<long> chosenWidths_;
  Handler handler_;
  MsgQueIndicatorHandler indicator_;
  std::unique_ptr<IMenuBar> menu_;
  bool shutDown_ = false;
};

// The open queue window (null when none) and its window handles.
MsgQMain *queueWindow();
HWND queueFrameHandle();
HWND queueListHandle();
