/*
 * Keeps the placement of a frame window as one text of ten blank-separated numbers, so that it can
 * be put back later. The constructor used decides where the text lives: in the project object, or
 * in a profile under an application name and key. An empty application_ stands for the project,
 * and both saving and reading branch on it. The object handles the frame's events and saves when
 * the frame closes; restoring is left to an explicit call.
 */
#include "iph_window_save.hpp"

#include "oprofile.hpp"

#include <iexcept.hpp>
#include <iphmsg.hpp>
#include <iphtrace.hpp>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr unsigned long placementFailed = 10023;
constexpr const char *kWindowSaveComponent = "";

IString errorLine() { return IString(("err = " + std::to_string(GetLastError())).c_str()); }

// The blank-separated words of TEXT.
std::vector<std::string> words(const IString &text) {
  std::vector<std::string> result;
  const std::string all(text.data(), text.length());
  size_t at = 0;
  while ((at = all.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = all.find(' ', at);
    result.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
    // After the last word this is npos; the search from there also yields npos and ends the loop.
    // Runs of blanks give no empty words.
    at = end;
  }
  return result;
}

} // namespace

IPHWindowSave::IPHWindowSave(const IPHProject::Ptr &project, IFrameWindow *frame)
    : frame_(frame), project_(project) {
  IASSERTPARM(frame != nullptr && project);
  handleEventsFor(frame_);
}

IPHWindowSave::IPHWindowSave(const IString &application, const IString &key, IFrameWindow *frame)
    : application_(application), key_(key), frame_(frame) {
  IASSERTPARM(frame != nullptr && application_.length() > 0);
  handleEventsFor(frame_);
}

IPHWindowSave::~IPHWindowSave() = default;

// Leaves by exception, so placement never goes on to format a structure that was not filled.
void IPHWindowSave::fail() const {
  IAccessError error(IPHMessageText(placementFailed, application_.data(), key_.data()).data(),
                     placementFailed);
  ITHROW(error);
}

IString IPHWindowSave::placement() const {
  WINDOWPLACEMENT place{};
  place.length = sizeof place;
  if (!GetWindowPlacement(frame_->handle(), &place)) {
    IPHTrace trace("IPHWindowSave::placement()", 2, kWindowSaveComponent);
    trace.write("Unable to get window placement");
    trace.write(errorLine());
    fail();
  }
  // The order here is the record format. restore reads the fields back by position and insists on
  // ten of them, so both sides must change together. A normal rectangle at (100,100), 500 wide and
  // 487 high, makes the text end in "100 100 600 587".
  const std::array<long, 10> fields{place.flags,
                                    place.showCmd,
                                    place.ptMinPosition.x,
                                    place.ptMinPosition.y,
                                    place.ptMaxPosition.x,
                                    place.ptMaxPosition.y,
                                    place.rcNormalPosition.left,
                                    place.rcNormalPosition.top,
                                    place.rcNormalPosition.right,
                                    place.rcNormalPosition.bottom};
  std::string text;
  for (long field : fields)
    text += (text.empty() ? "" : " ") + std::to_string(field);
  return IString(text.c_str());
}

void IPHWindowSave::save() {
  IPHTrace trace("IPHWindowSave::save()", 2, kWindowSaveComponent);
  // Outside the try block: a failure here has been traced and thrown by placement already and goes
  // straight to the caller.
  const IString text = placement();
  try {
    if (application_.length() > 0) {
      OProfile profile;
      profile.addOrReplaceElementWithKey(key_.data(), text, application_.data());
    } else {
      project_->position(text);
    }
  } catch (const IException &exception) {
    trace.write("Saving profile failed");
    trace.write(exception);
    fail();
  }
}

IString IPHWindowSave::storedText() const {
  if (application_.length() == 0)
    return project_->position();
  const OProfile profile;
  if (!profile.containsKey(key_.data(), application_.data()))
    return IString();
  return profile.elementWithKey(key_.data(), application_.data());
}

// The result is false only when reading or setting the placement failed. Missing data, or a text
// without exactly ten words, returns true and leaves restored_ false, so a caller that needs a
// positioned window has to look at both.
bool IPHWindowSave::restore() {
  IPHTrace trace("IPHWindowSave::restore()", 2, kWindowSaveComponent);
  bool result = true;
  restored_ = false;
  try {
    const std::vector<std::string> stored = words(storedText());
    if (stored.size() != 10) {
      trace.write("No data use defaults.");
      return result;
    }
    std::array<long, 10> numbers{};
    for (size_t i = 0; i < numbers.size(); ++i)
      // The record's fields are 32 bits wide.
      numbers[i] =
          std::clamp<long>(std::strtol(stored[i].c_str(), nullptr, 10), INT32_MIN, INT32_MAX);
    WINDOWPLACEMENT place{};
    place.length = sizeof place;
    place.flags = static_cast<UINT>(numbers[0]);
    place.showCmd = static_cast<UINT>(numbers[1]);
    place.ptMinPosition = POINT{static_cast<LONG>(numbers[2]), static_cast<LONG>(numbers[3])};
    place.ptMaxPosition = POINT{static_cast<LONG>(numbers[4]), static_cast<LONG>(numbers[5])};
    place.rcNormalPosition = RECT{static_cast<LONG>(numbers[6]), static_cast<LONG>(numbers[7]),
                                  static_cast<LONG>(numbers[8]), static_cast<LONG>(numbers[9])};
    if (SetWindowPlacement(frame_->handle(), &place)) {
      restored_ = true;
    } else {
      trace.write("Set placement failed");
      trace.write(errorLine());
      result = false;
    }
  } catch (const IException &exception) {
    trace.write(exception);
    result = false;
    restored_ = false;
  }
  return result;
}

// Returns false so that the close event goes on to the frame's other handlers and the close is not
// held up.
bool IPHWindowSave::closed(IFrameEvent &) {
  IPHTrace trace("IPHWindowSave::closed(IFrameEvent&)", 2, kWindowSaveComponent);
  save();
  return false;
}
