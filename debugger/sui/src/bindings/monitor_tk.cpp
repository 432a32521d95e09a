// The monitor binding: one toolkit function per operation, each with its
// own location in the fatal message.
#include "monitor_tk.hpp"

#include "binding_support.hpp"
#include "context_tk.hpp"
#include "control_object.hpp"
#include "error_reporting.hpp"
#include "module_part_tks.hpp"

#include <orxdftk1.h>

#include <algorithm>

namespace {

ControlObjectWindow &control() { return *theControlObject; }
int16_t handle() { return control().toolkitHandle(); }

// Waits for the reply of the request just queued under TOKEN.
uint16_t waitFor(uint16_t token, int apply, int show) {
  return control().waitForEngineReply(token, nullptr, apply, show, 1);
}

} // namespace

// ---- Requests ----

int MonitorTK::openMonitor(const OpenRequest &request) { return resolveAndOpen(request); }

int MonitorTK::open(const OpenRequest &request) {
  const Location &at = request.location;
  if (dba_mon_open(handle(), openToken, request.expression.c_str(), request.thread, at.partId,
                   at.line, at.view, at.column, 0, request.contextEntry, request.type,
                   request.byNames, request.moduleName.c_str(), request.partName.c_str(),
                   request.fileName.c_str()) != 0) {
    reportToolkitFailure("M3.33");
    return -1;
  }
  return waitFor(openToken, 1, 0);
}

int MonitorTK::resolveAndOpen(const OpenRequest &request) {
  const int rc = open(request);
  if (rc < 0)
    return 0;
  if (rc != ambiguousCode) {
    if (request.owner != nullptr)
      control().showPendingMessage();
    return rc == 0 ? 1 : 0;
  }
  const Location &at = request.location;
  uint32_t chosen = 0;
  const unsigned long answer =
      chooseContextAt(control().services(), request.owner, at.partId, at.line, at.view,
                      at.column, chosen);
  if (answer == 2)
    return 0;
  if (answer != 16010) {
    reportToolkitFailure("M?.?");
    return 0;
  }
  OpenRequest again = request;
  again.contextEntry = chosen;
  again.byNames = 0;
  again.moduleName.clear();
  again.partName.clear();
  again.fileName.clear();
  return resolveAndOpen(again);
}

uint16_t MonitorTK::closeMonitor(uint16_t monitorId) {
  if (dba_mon_close(handle(), closeToken, monitorId) != 0) {
    reportToolkitFailure("M3.1");
    return 0;
  }
  return waitFor(closeToken, 1, 1);
}

uint16_t MonitorTK::openLocals(uint32_t threadId) {
  if (dba_mon_open_local_var(handle(), openLocalsToken, threadId, 0) != 0) {
    reportToolkitFailure("M3.2");
    return 0;
  }
  const uint16_t rc = waitFor(openLocalsToken, 1, 1);
  if (rc != 0)
    reportToolkitFailure("M3.3");
  return rc;
}

uint16_t MonitorTK::closeLocals(uint32_t threadId) {
  if (dba_mon_close_local_var(handle(), closeLocalsToken, threadId, 0) != 0) {
    reportToolkitFailure("M3.4");
    return 0;
  }
  const uint16_t rc = waitFor(closeLocalsToken, 1, 1);
  if (rc != 0)
    reportToolkitFailure("M3.5");
  return rc;
}

bool MonitorTK::dereference(uint16_t monitorId, const tk_tree_node *node) {
  if (dba_mon_deref(handle(), derefToken, monitorId, nodeId(node), nullptr, 0) != 0) {
    reportToolkitFailure("M3.8");
    return false;
  }
  return waitFor(derefToken, 1, 1) == 0;
}

uint16_t MonitorTK::setEnabled(uint16_t monitorId, bool enabled) {
  if (dba_mon_set_enable(handle(), enableToken, monitorId, enabled ? 0 : 1) != 0) {
    reportToolkitFailure("M3.10");
    return 0;
  }
  return waitFor(enableToken, 1, 1);
}

void MonitorTK::setNodeRepresentation(uint16_t monitorId, const tk_tree_node *node,
                                      const std::vector<uint32_t> &allowed,
                                      uint32_t representation) {
  if (node == nullptr)
    return;
  const uint32_t id = nodeId(node);
  const auto found = std::find(allowed.begin(), allowed.end(), representation);
  if (found == allowed.end()) {
    reportFatalError("M3.18", 0);
    return;
  }
  // The engine takes the place in the node's list, never the number.
  const auto position = static_cast<uint16_t>(found - allowed.begin() + 1);
  if (dba_mon_set_node_rep_type(handle(), representationToken, monitorId, id, position) != 0) {
    reportToolkitFailure("M3.19");
    return;
  }
  if (waitFor(representationToken, 1, 1) != 0)
    reportToolkitFailure("M3.20");
}

int MonitorTK::setValue(uint16_t monitorId, const tk_tree_node *node, uint16_t representation,
                        const std::string &text) {
  uint32_t id = node != nullptr ? nodeId(node) : 0;
  if (dba_mon_set_value(handle(), setValueToken, monitorId, &id, representation, text.c_str()) !=
      0) {
    reportToolkitFailure("M3.21");
    return 0;
  }
  return waitFor(setValueToken, 1, 1) == 0 ? 1 : 0;
}

void MonitorTK::fetchItems(uint16_t monitorId, uint32_t nodeId, uint32_t first, uint32_t second) {
  if (dba_mon_get_subtree_items(handle(), fetchToken, monitorId, nodeId, first, second) != 0) {
    reportToolkitFailure("M3.27");
    return;
  }
  if (waitFor(fetchToken, 0, 1) != 0) {
    reportToolkitFailure("M3.28");
    return;
  }
  takeInChanges(monitorId);
}

void MonitorTK::dropItems(uint16_t monitorId, uint32_t nodeId, uint32_t first, uint32_t second) {
  if (dba_mon_delete_subtree_items(handle(), dropToken, monitorId, nodeId, first, second) != 0) {
    reportToolkitFailure("M3.30");
    return;
  }
  if (waitFor(dropToken, 0, 1) != 0) {
    reportToolkitFailure("M3.31");
    return;
  }
  takeInChanges(monitorId);
}

void MonitorTK::takeInChanges(uint16_t monitorId) {
  uint16_t id = 0;
  for (;;) {
    uint16_t next = 0, flags = 0;
    nextChanged(id, next, flags);
    if (next == 0 || next == monitorId || next == id)
      return;
    id = next;
  }
}

// ---- Queries ----

void MonitorTK::nextChanged(uint16_t afterId, uint16_t &next, uint16_t &flags) {
  next = 0;
  flags = 0;
  if (dbs_mon_get_next_changed(handle(), afterId, &next, &flags) != 0) {
    reportToolkitFailure("M3.6");
    next = 0;
    flags = 0;
  }
}

uint8_t MonitorTK::monitorType(uint16_t monitorId) {
  return valueOf<uint8_t>(
      "M3.7", [&](uint8_t *type) { return dbs_mon_get_type_flags(handle(), monitorId, type); });
}

std::string MonitorTK::representationName(uint32_t index) {
  std::string text;
  copyText(text, "M3.9",
           [&](const char **name) { return dbs_mon_get_rep_name(handle(), index, name); });
  return text;
}

bool MonitorTK::isEnabled(uint16_t monitorId) {
  return valueOf<uint8_t>("M3.11", [&](uint8_t *enabled) {
           return dbs_mon_get_enable(handle(), monitorId, enabled);
         }) != 0;
}

MonitorTK::Context MonitorTK::context(uint16_t monitorId) {
  Context context;
  tk_location *location = nullptr;
  if (dbs_mon_get_context(handle(), monitorId, &context.thread, &location, &context.contextEntry) !=
      0) {
    reportToolkitFailure("M3.12");
    return {};
  }
  if (location != nullptr)
    context.location = {location->part, location->line, location->view, location->word};
  return context;
}

std::string MonitorTK::expression(uint16_t monitorId) {
  std::string text;
  copyText(text, "M3.13",
           [&](const char **out) { return dbs_mon_get_expression(handle(), monitorId, out); });
  return text;
}

std::string MonitorTK::moduleName(uint16_t monitorId) {
  std::string text;
  copyText(text, "M3.131",
           [&](const char **out) { return dbs_mon_get_moduleName(handle(), monitorId, out); });
  return text;
}

std::string MonitorTK::partName(uint16_t monitorId) {
  std::string text;
  copyText(text, "M3.132",
           [&](const char **out) { return dbs_mon_get_partName(handle(), monitorId, out); });
  return text;
}

std::string MonitorTK::fileName(uint16_t monitorId) {
  std::string text;
  copyText(text, "M3.133",
           [&](const char **out) { return dbs_mon_get_fileName(handle(), monitorId, out); });
  return text;
}

std::string MonitorTK::value(const tk_tree_node *node) {
  std::string text;
  copyText(text, "M3.14", [&](const char **out) { return dbs_mon_get_value(handle(), node, out); });
  return text;
}

std::string MonitorTK::valueAndRepresentation(const tk_tree_node *node, uint32_t &representation) {
  std::string text;
  representation = 0;
  copyText(text, "M3.15", [&](const char **out) {
    return dbs_mon_get_value_and_rep(handle(), node, out, &representation);
  });
  return text;
}

std::string MonitorTK::nodeName(const tk_tree_node *node) {
  std::string text;
  copyText(text, "M3.16",
           [&](const char **out) { return dbs_mon_get_node_name(handle(), node, out); });
  return text;
}

uint8_t MonitorTK::nodeKind(const tk_tree_node *node) {
  return valueOf<uint8_t>(
      "M3.17", [&](uint8_t *kind) { return dbs_mon_get_node_kind(handle(), node, kind); });
}

uint32_t MonitorTK::nodeId(const tk_tree_node *node) {
  return valueOf<uint32_t>(
      "M3.22", [&](uint32_t *id) { return dbs_mon_get_tree_node_id(handle(), node, id); });
}

tk_tree_node *MonitorTK::root(uint16_t monitorId) {
  return valueOf<tk_tree_node *>(
      "M3.23", [&](tk_tree_node **out) { return dbs_mon_get_root(handle(), monitorId, out); });
}

MonitorTK::RepresentationInfo MonitorTK::representationInfo(uint16_t monitorId,
                                                            const tk_tree_node *node) {
  RepresentationInfo info;
  const uint16_t *allowed = nullptr;
  uint16_t count = 0, current = 0;
  const char *typeName = nullptr;
  if (dbs_mon_get_rep_type_info(handle(), monitorId, node, &allowed, &count, &typeName, &current) !=
      0) {
    reportToolkitFailure("M3.24");
    return {};
  }
  if (allowed != nullptr)
    info.allowed.assign(allowed, allowed + count);
  info.typeName = typeName != nullptr ? typeName : "";
  info.current = current;
  return info;
}

uint32_t MonitorTK::itemCount(const tk_tree_node *node) {
  return valueOf<uint32_t>(
      "M3.25", [&](uint32_t *count) { return dbs_mon_get_item_count(handle(), node, count); });
}

int32_t MonitorTK::childCount(const tk_tree_node *node) {
  return valueOf<int32_t>(
      "M3.25", [&](int32_t *count) { return dbs_mon_get_child_count(handle(), node, count); });
}

tk_tree_node *MonitorTK::nthItem(const tk_tree_node *node, uint16_t item) {
  return valueOf<tk_tree_node *>(
      "M3.26", [&](tk_tree_node **out) { return dbs_mon_get_nth_item(handle(), node, item, out); });
}

tk_tree_node *MonitorTK::nthChild(const tk_tree_node *node, uint16_t n) {
  return valueOf<tk_tree_node *>(
      "M3.34", [&](tk_tree_node **out) { return dbs_mon_get_nth_child(handle(), node, n, out); });
}
