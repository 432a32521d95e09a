// ViewOwnedMonitorWindow: a monitor window that a program view owns (its
// own monitor and its pop-ups). The view shows, hides and re-styles it with
// itself; the monitor model knows it as one of its windows.
#pragma once

#include "monitors/monitor_window_base.hpp"
#include "monitors/view_monitors.hpp"

class MonitorModel;

class ViewOwnedMonitorWindow : public MonitorWindowBase, public OwnedMonitorWindow {
public:
  // It asks the session through the services of MODEL's process.
  ViewOwnedMonitorWindow(MonitorModel &model, unsigned long resourceId, const IRectangle *rect,
                         CascadeRecord &placement, const Options &options, IWindow *owner);
  // Tells the model the window is gone.
  ~ViewOwnedMonitorWindow() override;

  MonitorModel &model() const { return model_; }

  // ---- OwnedMonitorWindow ----
  void applyWindowOption(WindowOption option, unsigned long style, int update) override;
  void showWithView() override;
  void hideWithView() override;
  void setWindowFont(const IFont &font) override { MonitorWindowBase::setWindowFont(font); }
  // Each kind builds its own monitor record.
  std::unique_ptr<ProfileRecord> profileRecord() const override = 0;
  MonitorWindowSite *monitorSite() override { return this; }
  // Built again in STYLE only while it is shown.
  void changeToolBarStyle(unsigned long style) override;

protected:
  // Set once the window was shown on its own (a pop-up waits for its
  // monitor): only then does it come back with its view.
  bool shown_ = false;

private:
  MonitorModel &model_;
};
