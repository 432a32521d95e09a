// A stopped program view with the monitor model installed, whose replies
// bring the monitors a test scripts: for the tests of the monitor windows a
// program view owns.
#pragma once

#include "model/program_view_fixture.hpp"
#include "monitors/monitor_model.hpp"
#include "monitors/popup_monitor_window.hpp"
#include "monitors/view_monitor_window.hpp"

#include <algorithm>
#include <string>

class ViewOwnedMonitors : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    installMonitorModels();
    start({"  int total = 41;"}, 2, 20);
    ASSERT_TRUE(tkfake::loadScript(capabilityWords() + "answer dbs_view_is_verified 0 1\n"
                                                       "answer dbs_why 0 0 0\n"
                                                       "answer dbs_mon_get_context 0 1 0\n"
                                                       "answer dbs_mon_get_expression 0 \"total\"\n"
                                                       "answer dbs_mon_get_moduleName 0 \"LIB\"\n"
                                                       "answer dbs_mon_get_partName 0 \"P\"\n"
                                                       "answer dbs_mon_get_fileName 0 \"main.c\"\n"
                                                       "answer dbs_get_help_filename 0 \"\"\n"
                                                       "answer dbs_mon_get_next_changed 0 0 0\n"));
    view_ = stop();
    ASSERT_NE(view_, nullptr);
    model_ = monitorModelOf(*process_);
    ASSERT_NE(model_, nullptr);
  }
  void TearDown() override {
    fakes::settings().onProcessReply = {};
    control_->requestPending = 0;
    OrxResetSystemMetrics();
    setMonitorTreeFactory(nullptr);
    ProgramViewTest::TearDown();
  }
  // The next reply reports monitor ID of engine type TYPE with FLAGS.
  void nextReply(unsigned id, unsigned type, unsigned flags, const std::string &node = "") {
    fakes::settings().onProcessReply = [this, id, type, flags, node] {
      const std::string script = node + "answer dbs_mon_get_type_flags 0 " + std::to_string(type) +
                                 "\nonce dbs_mon_get_next_changed 0 " + std::to_string(id) + " " +
                                 std::to_string(flags) + "\nonce dbs_mon_get_next_changed 0 0 0\n";
      MonitorModel *model = model_;
      fakes::settings().onProcessReply = {};
      ASSERT_TRUE(tkfake::loadScript(script));
      model->applyChanges();
    };
  }
  static std::string node(unsigned id, const std::string &name, const std::string &value) {
    return "monnode " + std::to_string(id) + " " + std::to_string(id) + " 0 3 \"" + name + "\" \"" +
           value + "\" 1 0\n";
  }
  // Monitors TEXT in a new pop-up; the reply brings monitor ID.
  PopupMonitorWindow *popup(unsigned id, const std::string &text) {
    nextReply(id, MONTYPE_POPUP, MONCHG_NEW, node(id, text, "41"));
    if (view_->monitorExpression(ProgramViewWindow::MonitorKind::popup, 0, &text, nullptr) != 1)
      return nullptr;
    return dynamic_cast<PopupMonitorWindow *>(windowOf(id));
  }
  // Monitors TEXT in the view's own monitor; the reply brings monitor ID
  // with the node lines NODES.
  ViewMonitorWindow *viewMonitor(unsigned id, const std::string &text, const std::string &nodes) {
    nextReply(id, MONTYPE_VIEW, MONCHG_NEW, nodes);
    if (view_->monitorExpression(ProgramViewWindow::MonitorKind::view, 0, &text, nullptr) != 1)
      return nullptr;
    return dynamic_cast<ViewMonitorWindow *>(windowOf(id));
  }
  MonitorWindowSite *windowOf(unsigned id) {
    MonitorEntry *entry = model_->findEntry(static_cast<uint16_t>(id));
    if (entry == nullptr)
      return nullptr;
    auto *container = dynamic_cast<MonitorContainer *>(entry->windowListener());
    return container != nullptr ? &container->owner() : nullptr;
  }
  bool listed(const IWindow *window) const {
    return std::find(control_->windowList.begin(), control_->windowList.end(), window) !=
           control_->windowList.end();
  }
  // KIND is asked for from the view, which goes before the reply brings
  // monitor 5 of engine type TYPE.
  void viewGoesBeforeTheReply(ProgramViewWindow::MonitorKind kind, unsigned type) {
    const std::string total = "total";
    ASSERT_EQ(view_->monitorExpression(kind, 0, &total, nullptr), 1);
    process_->removeThread(1);
    view_ = nullptr;
    ASSERT_TRUE(tkfake::loadScript(node(5, "total", "41") + "answer dbs_mon_get_type_flags 0 " +
                                   std::to_string(type) +
                                   "\nonce dbs_mon_get_next_changed 0 5 16384\n"
                                   "once dbs_mon_get_next_changed 0 0 0\n"));
    model_->applyChanges();
  }
  // The engine's reply to a close: monitor ID is deleted.
  void deletedWithTheReply(unsigned id) { nextReply(id, MONTYPE_POPUP, MONCHG_DELETED); }
  ProgramViewWindow *view_ = nullptr;
  MonitorModel *model_ = nullptr;
};
