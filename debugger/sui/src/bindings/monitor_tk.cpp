// The monitor binding: one toolkit function per operation, each with its
// own location in the fatal message.
#include "bindings/monitor_tk.hpp"

#include "binding_support.hpp"

#include <orxdftk1.h>

#include <algorithm>

// ---- Requests ----

int MonitorTK::openMonitor(const OpenRequest &request) { return resolveAndOpen(request); }

int MonitorTK::open(const OpenRequest &request) {
  const Location &at = request.location;
  if (dba_mon_open(services_.toolkitHandle(), openToken, request.expression.c_str(), request.thread,
                   at.partId, at.line, at.view, at.column, 0, request.contextEntry, request.type,
                   request.byNames, request.moduleName.c_str(), request.partName.c_str(),
                   request.fileName.c_str()) != 0) {
    services_.reportToolkitFailure("M3.33");
    return -1;
  }
  return services_.waitForEngineReply(openToken, nullptr, {.showMessage = false});
}

int MonitorTK::resolveAndOpen(const OpenRequest &request) {
  const int rc = open(request);
  if (rc < 0)
    return 0;
  if (rc != ambiguousCode) {
    if (request.owner != nullptr)
      services_.showPendingMessage();
    return rc == 0 ? 1 : 0;
  }
  const Location &at = request.location;
  uint32_t chosen = 0;
  const unsigned long answer =
      chooseContextAt(services_, request.owner, at.partId, at.line, at.view, at.column, chosen);
  if (answer == 2)
    return 0;
  if (answer != 16010) {
    services_.reportToolkitFailure("M?.?");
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
  if (dba_mon_close(services_.toolkitHandle(), closeToken, monitorId) != 0) {
    services_.reportToolkitFailure("M3.1");
    return 0;
  }
  return services_.waitForEngineReply(closeToken, nullptr, {});
}

uint16_t MonitorTK::openLocals(uint32_t threadId) {
  if (dba_mon_open_local_var(services_.toolkitHandle(), openLocalsToken, threadId, 0) != 0) {
    services_.reportToolkitFailure("M3.2");
    return 0;
  }
  const uint16_t rc = services_.waitForEngineReply(openLocalsToken, nullptr, {});
  if (rc != 0)
    services_.reportToolkitFailure("M3.3");
  return rc;
}

uint16_t MonitorTK::closeLocals(uint32_t threadId) {
  if (dba_mon_close_local_var(services_.toolkitHandle(), closeLocalsToken, threadId, 0) != 0) {
    services_.reportToolkitFailure("M3.4");
    return 0;
  }
  const uint16_t rc = services_.waitForEngineReply(closeLocalsToken, nullptr, {});
  if (rc != 0)
    services_.reportToolkitFailure("M3.5");
  return rc;
}

bool MonitorTK::dereference(uint16_t monitorId, const tk_tree_node *node) {
  if (dba_mon_deref(services_.toolkitHandle(), derefToken, monitorId, nodeId(node), nullptr, 0) !=
      0) {
    services_.reportToolkitFailure("M3.8");
    return false;
  }
  return services_.waitForEngineReply(derefToken, nullptr, {}) == 0;
}

uint16_t MonitorTK::setEnabled(uint16_t monitorId, bool enabled) {
  if (dba_mon_set_enable(services_.toolkitHandle(), enableToken, monitorId, enabled ? 0 : 1) != 0) {
    services_.reportToolkitFailure("M3.10");
    return 0;
  }
  return services_.waitForEngineReply(enableToken, nullptr, {});
}

void MonitorTK::setNodeRepresentation(uint16_t monitorId, const tk_tree_node *node,
                                      const std::vector<uint32_t> &allowed,
                                      uint32_t representation) {
  if (node == nullptr)
    return;
  const uint32_t id = nodeId(node);
  const auto found = std::find(allowed.begin(), allowed.end(), representation);
  if (found == allowed.end()) {
    services_.reportFatalError("M3.18", 0);
    return;
  }
  // The engine takes the place in the node's list, never the number.
  const auto position = static_cast<uint16_t>(found - allowed.begin() + 1);
  if (dba_mon_set_node_rep_type(services_.toolkitHandle(), representationToken, monitorId, id,
                                position) != 0) {
    services_.reportToolkitFailure("M3.19");
    return;
  }
  if (services_.waitForEngineReply(representationToken, nullptr, {}) != 0)
    services_.reportToolkitFailure("M3.20");
}

int MonitorTK::setValue(uint16_t monitorId, const tk_tree_node *node, uint16_t representation,
                        const std::string &text) {
  uint32_t id = node != nullptr ? nodeId(node) : 0;
  if (dba_mon_set_value(services_.toolkitHandle(), setValueToken, monitorId, &id, representation,
                        text.c_str()) != 0) {
    services_.reportToolkitFailure("M3.21");
    return 0;
  }
  return services_.waitForEngineReply(setValueToken, nullptr, {}) == 0 ? 1 : 0;
}

void MonitorTK::fetchItems(uint16_t monitorId, uint32_t nodeId, uint32_t first, uint32_t second) {
  if (dba_mon_get_subtree_items(services_.toolkitHandle(), fetchToken, monitorId, nodeId, first,
                                second) != 0) {
    services_.reportToolkitFailure("M3.27");
    return;
  }
  if (services_.waitForEngineReply(fetchToken, nullptr, {.applyChanges = false}) != 0) {
    services_.reportToolkitFailure("M3.28");
    return;
  }
  takeInChanges(monitorId);
}

void MonitorTK::dropItems(uint16_t monitorId, uint32_t nodeId, uint32_t first, uint32_t second) {
  if (dba_mon_delete_subtree_items(services_.toolkitHandle(), dropToken, monitorId, nodeId, first,
                                   second) != 0) {
    services_.reportToolkitFailure("M3.30");
    return;
  }
  if (services_.waitForEngineReply(dropToken, nullptr, {.applyChanges = false}) != 0) {
    services_.reportToolkitFailure("M3.31");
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
  if (dbs_mon_get_next_changed(services_.toolkitHandle(), afterId, &next, &flags) != 0) {
    services_.reportToolkitFailure("M3.6");
    next = 0;
    flags = 0;
  }
}

uint8_t MonitorTK::monitorType(uint16_t monitorId) {
  return valueOf<uint8_t>(services_, "M3.7", [&](uint8_t *type) {
    return dbs_mon_get_type_flags(services_.toolkitHandle(), monitorId, type);
  });
}

std::string MonitorTK::representationName(uint32_t index) {
  std::string text;
  copyText(services_, text, "M3.9", [&](const char **name) {
    return dbs_mon_get_rep_name(services_.toolkitHandle(), index, name);
  });
  return text;
}

bool MonitorTK::isEnabled(uint16_t monitorId) {
  return valueOf<uint8_t>(services_, "M3.11", [&](uint8_t *enabled) {
           return dbs_mon_get_enable(services_.toolkitHandle(), monitorId, enabled);
         }) != 0;
}

MonitorTK::Context MonitorTK::context(uint16_t monitorId) {
  Context context;
  tk_location *location = nullptr;
  if (dbs_mon_get_context(services_.toolkitHandle(), monitorId, &context.thread, &location,
                          &context.contextEntry) != 0) {
    services_.reportToolkitFailure("M3.12");
    return {};
  }
  if (location != nullptr)
    context.location = {location->part, location->line, location->view, location->word};
  return context;
}

std::string MonitorTK::expression(uint16_t monitorId) {
  std::string text;
  copyText(services_, text, "M3.13", [&](const char **out) {
    return dbs_mon_get_expression(services_.toolkitHandle(), monitorId, out);
  });
  return text;
}

std::string MonitorTK::moduleName(uint16_t monitorId) {
  std::string text;
  copyText(services_, text, "M3.131", [&](const char **out) {
    return dbs_mon_get_moduleName(services_.toolkitHandle(), monitorId, out);
  });
  return text;
}

std::string MonitorTK::partName(uint16_t monitorId) {
  std::string text;
  copyText(services_, text, "M3.132", [&](const char **out) {
    return dbs_mon_get_partName(services_.toolkitHandle(), monitorId, out);
  });
  return text;
}

std::string MonitorTK::fileName(uint16_t monitorId) {
  std::string text;
  copyText(services_, text, "M3.133", [&](const char **out) {
    return dbs_mon_get_fileName(services_.toolkitHandle(), monitorId, out);
  });
  return text;
}

std::string MonitorTK::value(const tk_tree_node *node) {
  std::string text;
  copyText(services_, text, "M3.14", [&](const char **out) {
    return dbs_mon_get_value(services_.toolkitHandle(), node, out);
  });
  return text;
}

std::string MonitorTK::valueAndRepresentation(const tk_tree_node *node, uint32_t &representation) {
  std::string text;
  representation = 0;
  copyText(services_, text, "M3.15", [&](const char **out) {
    return dbs_mon_get_value_and_rep(services_.toolkitHandle(), node, out, &representation);
  });
  return text;
}

std::string MonitorTK::nodeName(const tk_tree_node *node) {
  std::string text;
  copyText(services_, text, "M3.16", [&](const char **out) {
    return dbs_mon_get_node_name(services_.toolkitHandle(), node, out);
  });
  return text;
}

uint8_t MonitorTK::nodeKind(const tk_tree_node *node) {
  return valueOf<uint8_t>(services_, "M3.17", [&](uint8_t *kind) {
    return dbs_mon_get_node_kind(services_.toolkitHandle(), node, kind);
  });
}

uint32_t MonitorTK::nodeId(const tk_tree_node *node) {
  return valueOf<uint32_t>(services_, "M3.22", [&](uint32_t *id) {
    return dbs_mon_get_tree_node_id(services_.toolkitHandle(), node, id);
  });
}

tk_tree_node *MonitorTK::root(uint16_t monitorId) {
  return valueOf<tk_tree_node *>(services_, "M3.23", [&](tk_tree_node **out) {
    return dbs_mon_get_root(services_.toolkitHandle(), monitorId, out);
  });
}

MonitorTK::RepresentationInfo MonitorTK::representationInfo(uint16_t monitorId,
                                                            const tk_tree_node *node) {
  RepresentationInfo info;
  const uint16_t *allowed = nullptr;
  uint16_t count = 0, current = 0;
  const char *typeName = nullptr;
  if (dbs_mon_get_rep_type_info(services_.toolkitHandle(), monitorId, node, &allowed, &count,
                                &typeName, &current) != 0) {
    services_.reportToolkitFailure("M3.24");
    return {};
  }
  if (allowed != nullptr)
    info.allowed.assign(allowed, allowed + count);
  info.typeName = typeName != nullptr ? typeName : "";
  info.current = current;
  return info;
}

uint32_t MonitorTK::itemCount(const tk_tree_node *node) {
  return valueOf<uint32_t>(services_, "M3.25", [&](uint32_t *count) {
    return dbs_mon_get_item_count(services_.toolkitHandle(), node, count);
  });
}

int32_t MonitorTK::childCount(const tk_tree_node *node) {
  return valueOf<int32_t>(services_, "M3.25", [&](int32_t *count) {
    return dbs_mon_get_child_count(services_.toolkitHandle(), node, count);
  });
}

tk_tree_node *MonitorTK::nthItem(const tk_tree_node *node, uint16_t item) {
  return valueOf<tk_tree_node *>(services_, "M3.26", [&](tk_tree_node **out) {
    return dbs_mon_get_nth_item(services_.toolkitHandle(), node, item, out);
  });
}

tk_tree_node *MonitorTK::nthChild(const tk_tree_node *node, uint16_t n) {
  return valueOf<tk_tree_node *>(services_, "M3.34", [&](tk_tree_node **out) {
    return dbs_mon_get_nth_child(services_.toolkitHandle(), node, n, out);
  });
}
