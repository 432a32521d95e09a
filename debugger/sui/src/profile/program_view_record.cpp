// A program view's profile record and its stored form.
#include "profile/program_view_record.hpp"

#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/part_view_set.hpp"
#include "profile/profile_windows.hpp"
#include "settings/profile_stream.hpp"

#include <algorithm>
#include <cstring>

// Stores a program view with the monitors that belong to it: at most one view monitor and a number
// of popup monitors. A flag and a count in the fixed part of the body tell the reader which nested
// bodies follow. Those bodies have no record code in front, so their order alone gives their kind,
// and the ProfileWindows object makes the empty records for them. On restore the whole record goes
// to the thread, which opens the view from it.
ProgramViewRecord::ProgramViewRecord() : ProgramViewRecord(programProfileWindows()) {}

ProgramViewRecord::ProgramViewRecord(ProfileWindows &kinds)
    : ProfileRecord(PROFREC_PROGRAM_VIEW), kinds_(kinds) {}

// Copies at most nameCapacity - 1 characters and always ends the name with a zero. A text of
// exactly nameCapacity characters loses its last one.
void ProgramViewRecord::setName(Name &name, const std::string &text) {
  const size_t length = std::min(text.size(), nameCapacity - 1);
  std::memcpy(name.data(), text.data(), length);
  name[length] = '\0';
}

void ProgramViewRecord::restore(DebuggeeProcess &process) {
  DebuggeeThread *thread = process.findThread(static_cast<uint32_t>(threadId));
  // If the thread is gone or opens no view, the record is passed over without a report.
  ProgramView *view = thread != nullptr ? thread->openViewFromRecord(*this) : nullptr;
  if (view == nullptr)
    return;
  if (minimizedFlag != 0)
    view->minimize();
  // Applied after minimizing, so with both flags set the maximize call comes last.
  if (maximizedFlag != 0)
    view->maximize();
}

void ProgramViewRecord::writeBody(ProfileOutputStream &stream) const {
  writeProfileLong(stream, threadId);
  for (const uint32_t word : colourWords)
    writeProfileULong(stream, word);
  writeProfileFont(stream, font);
  writeProfileULong(stream, notebookFlag);
  writeProfileULong(stream, toolBarFlag);
  writeProfileULong(stream, flyOverHelpFlag);
  writeProfileULong(stream, infoAreaFlag);
  writeProfileShortText(stream, moduleName.data());
  writeProfileShortText(stream, partName.data());
  writeProfileShortText(stream, viewKindName.data());
  writeProfileRect(stream, frameRect);
  // The flag and the count say what follows: they follow what is held.
  writeProfileULong(stream, static_cast<uint32_t>(viewMonitor ? 1 : 0));
  writeProfileULong(stream, minimizedFlag);
  writeProfileULong(stream, maximizedFlag);
  writeProfileULong(stream, static_cast<uint32_t>(popups.size()));
  // The view monitor's body must come before the popups, as readBody takes them in that order.
  if (viewMonitor)
    viewMonitor->writeBody(stream);
  for (const auto &popup : popups)
    popup->writeBody(stream);
}

void ProgramViewRecord::readBody(ProfileInputStream &stream) {
  readProfileLong(stream, threadId);
  for (uint32_t &word : colourWords)
    readProfileULong(stream, word);
  readProfileFont(stream, font);
  readProfileULong(stream, notebookFlag);
  readProfileULong(stream, toolBarFlag);
  readProfileULong(stream, flyOverHelpFlag);
  readProfileULong(stream, infoAreaFlag);
  readProfileShortText(stream, moduleName.data(), nameCapacity);
  readProfileShortText(stream, partName.data(), nameCapacity);
  readProfileShortText(stream, viewKindName.data(), nameCapacity);
  readProfileRect(stream, frameRect);
  readProfileULong(stream, viewMonitorFlag);
  readProfileULong(stream, minimizedFlag);
  readProfileULong(stream, maximizedFlag);
  readProfileULong(stream, popupCount);
  // The flag and the count are acted on only after the whole fixed part has been read without
  // failure.
  if (stream.fail())
    return;
  const auto damaged = [&stream] { stream.setstate(std::ios::failbit); };
  if (viewMonitorFlag != 0) {
    viewMonitor = kinds_.makeProfileRecord(PROFREC_VIEW_MONITOR);
    // Without a record to read the body, the start of the popups cannot be found, so the stream is
    // marked as failed. Readers further up then stop as well.
    if (!viewMonitor) {
      damaged();
      return;
    }
    viewMonitor->readBody(stream);
  }
  // Every record takes at least one byte: a larger count is no count.
  if (popupCount > stream.bytesLeft()) {
    damaged();
    return;
  }
  for (uint32_t i = 0; i < popupCount && !stream.fail(); ++i) {
    std::unique_ptr<ProfileRecord> popup = kinds_.makeProfileRecord(PROFREC_POPUP_MONITOR);
    if (!popup) {
      damaged();
      return;
    }
    popup->readBody(stream);
    popups.push_back(std::move(popup));
  }
}
