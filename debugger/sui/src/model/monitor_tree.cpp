// A process's monitor expression model, made on first use by the factory the
// monitor windows register.
#include "monitor_tree.hpp"

#include "debuggee_process.hpp"

namespace {

MonitorTreeFactory &factory() {
  static MonitorTreeFactory made;
  return made;
}

} // namespace

void setMonitorTreeFactory(MonitorTreeFactory made) { factory() = std::move(made); }

MonitorTree *DebuggeeProcess::monitorTree() {
  if (!monitorTree_ && factory())
    monitorTree_ = factory()(*this);
  return monitorTree_.get();
}
