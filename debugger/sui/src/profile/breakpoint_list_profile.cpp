// The breakpoints of a process into its profile: one record per breakpoint,
// of the record kind of its engine type.
#include "model/breakpoint_list.hpp"

#include "model/debuggee_process.hpp"
#include "profile/breakpoint_profile_records.hpp"

namespace {

void copyCommon(const BreakpointList::Breakpoint &from, BreakpointRecord &to) {
  to.breakpointThread = static_cast<int32_t>(from.thread);
  to.flagByte1 = from.status;
  to.fromCount = from.fromCount;
  to.toCount = from.toCount;
  to.everyCount = from.everyCount;
  to.flagByte2 = from.enabled ? 1 : 0;
  to.condition = from.condition;
}

// Where a line or entry breakpoint stands, by names: the engine's texts
// when it gave them, else looked up from the numbers of its first location.
ProgramLocation locationOf(SessionServices &services, const BreakpointList::Breakpoint &held,
                           uint32_t entryId) {
  const ViewLineLocation first = held.locations.empty() ? ViewLineLocation{} : held.locations[0];
  if (held.texts[1].empty() && !held.locations.empty())
    return ProgramLocation(services, 0, first.partId, first.viewNumber,
                           static_cast<int32_t>(first.fileIndex), static_cast<int32_t>(first.line),
                           static_cast<int32_t>(entryId));
  const std::string entryName = entryId != 0 ? held.texts[0] : std::string();
  return ProgramLocation(0, held.texts[1], held.texts[2], first.viewNumber, held.texts[3],
                         static_cast<int32_t>(first.line), entryName, entryName, nullptr);
}

std::unique_ptr<ProfileRecord> recordOf(SessionServices &services,
                                        const BreakpointList::Breakpoint &held) {
  switch (held.type) {
  case BreakpointRecord::line: {
    LineBreakpointRecord breakpoint;
    copyCommon(held, breakpoint);
    breakpoint.location = locationOf(services, held, 0);
    return std::make_unique<LineBreakpointProfileRecord>(breakpoint);
  }
  case BreakpointRecord::entry: {
    EntryBreakpointRecord breakpoint;
    copyCommon(held, breakpoint);
    breakpoint.location = locationOf(services, held, held.addressWord);
    breakpoint.entryOption = held.match;
    return std::make_unique<EntryBreakpointProfileRecord>(breakpoint);
  }
  case BreakpointRecord::address: {
    AddressBreakpointRecord breakpoint;
    copyCommon(held, breakpoint);
    // The engine's text of the exact address; the function's name (the
    // first text) would lose the offset into the function.
    breakpoint.addressText = !held.texts[4].empty() ? held.texts[4] : held.texts[0];
    return std::make_unique<AddressBreakpointProfileRecord>(breakpoint);
  }
  case BreakpointRecord::load: {
    LoadBreakpointRecord breakpoint;
    copyCommon(held, breakpoint);
    breakpoint.loadName = held.texts[0];
    return std::make_unique<LoadBreakpointProfileRecord>(breakpoint);
  }
  case BreakpointRecord::storageChange: {
    WatchBreakpointRecord breakpoint;
    copyCommon(held, breakpoint);
    breakpoint.watchWord1 = static_cast<int32_t>(held.watchWord);
    for (int i = 0; i < 5; ++i)
      breakpoint.watchTexts[i] = held.texts[i];
    breakpoint.watchShort1 = held.contextPart;
    breakpoint.watchWord2 = static_cast<int32_t>(held.contextLine);
    breakpoint.watchShort2 = held.contextView;
    breakpoint.watchWord3 = static_cast<int32_t>(held.contextWord);
    return std::make_unique<WatchBreakpointProfileRecord>(breakpoint);
  }
  default:
    // Kinds no profile record keeps.
    return nullptr;
  }
}

} // namespace

void BreakpointList::saveBreakpoints() {
  if (!process_.savesBreakpoints())
    return;
  for (const auto &[id, held] : breakpoints_)
    if (std::unique_ptr<ProfileRecord> record = recordOf(process_.services(), held))
      process_.addProfileRecord(std::move(record));
}
