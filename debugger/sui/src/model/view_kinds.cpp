// The view kinds of a process and their order.
#include "bindings/view_kind.hpp"

#include "model/debuggee_process.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"

#include <orxdftk1.h>

#include <imenu.hpp>

#include <algorithm>

namespace {
// Builds a process's table of view kinds from the toolkit and answers lookups by number, order or
// name. Loading walks the toolkit's view numbers from 1 and gives each kind the order saved in the
// settings or, without one, the next by creation. That fallback and the wrap-around in
// nextViewKind share a single counter of live ViewKind objects, which constructor and destructor
// keep in step. Lookups return pointers that the process's map owns.
int32_t liveKinds = 0;
constexpr unsigned long firstViewCommand = 2905;

uint32_t resourceIdOf(uint16_t viewNumber) {
  switch (viewNumber) {
  case 1:
    return 22000;
  case 2:
    return 22002;
  case 3:
    return 22001;
  default:
    return 0;
  }
}
// The order the program-view settings keep for VIEW, -1 for none.
int32_t savedOrder(const SessionServices &services, uint16_t view) {
  // The bound check keeps a view number beyond the settings array from being read; such a view
  // gets -1, as when there is no settings manager.
  SettingsManager *settings = services.settingsManager();
  if (settings == nullptr || view >= ProgramViewSettings::viewOrderCount)
    return -1;
  return settings->programViewSettings(true).viewOrder[view];
}

} // namespace

// The order is set before the body raises the counter, so without saved orders the first kind gets
// 0, the second 1, the third 2.
ViewKind::ViewKind(std::string kindName, uint16_t number, uint8_t attributes, int32_t savedOrder)
    : name(std::move(kindName)), viewNumber(number), attrFlag80((attributes & 0x80) != 0),
      resourceId(resourceIdOf(number)), attrFlag40((attributes & 0x40) != 0),
      order(savedOrder != -1 ? savedOrder : liveKinds) {
  ++liveKinds;
}

ViewKind::~ViewKind() { --liveKinds; }

int32_t ViewKind::count() { return liveKinds; }

// A failing query stops the load, but kinds added before it stay in the map.
void DebuggeeProcess::loadViewKinds() {
  const int16_t handle = services().toolkitHandle();
  uint16_t kinds = 0;
  if (dbs_view_query_number(handle, &kinds) != 0) {
    reportToolkitFailure("T1.7");
    return;
  }
  for (uint16_t view = 1; view <= kinds; ++view) {
    const char *name = nullptr;
    if (dbs_view_get_name(handle, view, &name) != 0) {
      reportToolkitFailure("T1.8");
      return;
    }
    uint8_t kindClass = 0;
    if (dbs_view_get_class(handle, view, &kindClass) != 0) {
      reportToolkitFailure("T1.9");
      return;
    }
    uint8_t attributes = 0;
    if (dbs_view_get_attrs(handle, view, &attributes) != 0) {
      reportToolkitFailure("T1.10");
      return;
    }
    addViewKind(std::make_unique<ViewKind>(name != nullptr ? name : "", view, attributes,
                                           savedOrder(services(), view)));
  }
}

void DebuggeeProcess::addViewKind(std::unique_ptr<ViewKind> kind) {
  const uint16_t number = kind->viewNumber;
  viewKinds_[number] = std::move(kind);
}

// A number that is not in the map is treated like -1: the kind with the lowest order is returned,
// or null when the map is empty.
ViewKind *DebuggeeProcess::findViewKind(int viewNumber) const {
  if (viewNumber != -1) {
    const auto found = viewKinds_.find(static_cast<uint16_t>(viewNumber));
    if (found != viewKinds_.end())
      return found->second.get();
  }
  ViewKind *lowest = nullptr;
  int32_t lowestOrder = 9999;
  for (const auto &[number, kind] : viewKinds_)
    if (kind->order < lowestOrder) {
      lowestOrder = kind->order;
      lowest = kind.get();
    }
  return lowest;
}

ViewKind *DebuggeeProcess::viewKindAt(int32_t order) const {
  for (const auto &[number, kind] : viewKinds_)
    if (kind->order == order)
      return kind.get();
  reportToolkitFailure("B1.1");
  return nullptr;
}

// The wrap relies on orders running from 0 to count - 1 without gaps: with three kinds, order 2
// leads to (2 + 1) % 3 = 0.
ViewKind *DebuggeeProcess::nextViewKind(int32_t order) const {
  const int32_t count = ViewKind::count();
  if (count <= 0) {
    reportToolkitFailure("B1.1");
    return nullptr;
  }
  return viewKindAt((order + 1) % count);
}

int DebuggeeProcess::viewNumberByName(const std::string &name) const {
  for (const auto &[number, kind] : viewKinds_)
    if (kind->name == name)
      return number;
  return -1;
}

std::vector<ViewKind *> DebuggeeProcess::viewKindsInOrder() const {
  std::vector<ViewKind *> kinds;
  for (const auto &[number, kind] : viewKinds_)
    kinds.push_back(kind.get());
  // The stable sort leaves kinds of equal order in the sequence of the map.
  std::stable_sort(kinds.begin(), kinds.end(),
                   [](const ViewKind *a, const ViewKind *b) { return a->order < b->order; });
  return kinds;
}

void DebuggeeProcess::addViewMenuItems(IMenu &menu, unsigned long place) const {
  unsigned long n = 0;
  for (const auto &[number, kind] : viewKinds_) {
    // Counting starts at 1, so the first item has command 2906 and a text such as "&1. " plus the
    // name; n is the position in the map, not the view number.
    ++n;
    const std::string text = "&" + std::to_string(n) + ". " + kind->name;
    menu.addText(firstViewCommand + n, text.c_str(), place);
  }
}
