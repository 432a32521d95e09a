// A process's monitor expression model, made on first use by the factory the
// monitor windows register.
#include "model/monitor_tree.hpp"

#include "model/debuggee_process.hpp"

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
