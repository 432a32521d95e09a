/*
 * Keeps a frame window's position and show state in the profile under an application and key. When
 * the frame closes, the event handler turns the current placement into a line of ten numbers and
 * stores it. A later restore reads that line back, checks it and moves the frame. Saving and
 * restoring share the order of the numbers, so a change to one must be made in the other.
 */
#include "iphwsave.hpp"

#include "oprofile.hpp"

#include <iexcept.hpp>
#include <iphmsg.hpp>
#include <iphtrace.hpp>

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned long placementUnreadable = 10023;
// These equal the Windows values SW_SHOWNORMAL, SW_SHOWMINIMIZED and SW_SHOWMAXIMIZED.
constexpr long showNormal = 1, showMinimized = 2, showMaximized = 3;

} // namespace

// Null texts become empty so that the assertion below can reject them by length.
IPHWindowSave::IPHWindowSave(const char *application, const char *key, IFrameWindow *frame)
    : application_(application ? application : ""), key_(key ? key : ""), frame_(frame) {
  IASSERTPARM(frame != nullptr && application_.length() > 0 && key_.length() > 0);
  handleEventsFor(frame_);
}

IPHWindowSave::~IPHWindowSave() = default;

// A normal window from (100,50) to (740,530) gives "0 1 -1 -1 -1 -1 100 50 740 530". A frame whose
// window no longer exists throws IAccessError.
IString IPHWindowSave::placement() const {
  if (!IsWindow(frame_->handle())) {
    IPHTrace trace("IPHWindowSave::placement()", 2, "");
    trace.write(("Unable to get window placement " + std::to_string(GetLastError())).c_str());
    IAccessError error(IPHMessageText(placementUnreadable, application_.data(), key_.data()).data(),
                       placementUnreadable);
    ITHROW(error);
  }
  // The restored rectangle is taken even for a minimized or maximized frame, so its normal size is
  // not lost.
  const IRectangle normal = frame_->restoreRect();
  const long show = frame_->isMinimized()   ? showMinimized
                    : frame_->isMaximized() ? showMaximized
                                            : showNormal;
  std::ostringstream text;
  text << 0 << ' ' << show << " -1 -1 -1 -1 " << normal.minPoint().x() << ' '
       << normal.minPoint().y() << ' ' << normal.maxPoint().x() << ' ' << normal.maxPoint().y();
  return IString(text.str().c_str());
}

// The placement is taken before the profile is opened, so a throw leaves the stored entry as it
// was.
void IPHWindowSave::save() const {
  const IString text = placement();
  OProfile profile;
  profile.addOrReplaceElementWithKey(key_.data(), text, application_.data());
}

// Returns true when the frame was placed and also when no usable data exists; false means that
// usable-looking data could not be applied.
bool IPHWindowSave::restore() {
  IPHTrace trace("IPHWindowSave::restore()", 2, "");
  std::vector<long> numbers;
  try {
    const OProfile profile;
    if (profile.containsKey(key_.data(), application_.data())) {
      std::istringstream text(profile.elementWithKey(key_.data(), application_.data()).data());
      long number = 0;
      while (text >> number)
        numbers.push_back(number);
      // Reading stops at the end of the text or at something that is not a number. In the second
      // case the whole list is dropped rather than used in part.
      if (!text.eof())
        numbers.clear();
    }
  } catch (const IException &exception) {
    trace.write(exception);
    numbers.clear();
  }
  if (numbers.size() != 10) {
    trace.write("No data use defaults.");
    return true;
  }
  // Indexes 6 to 9 are left, top, right and bottom. Equal edges pass; reversed ones do not.
  if (!IsWindow(frame_->handle()) || numbers[8] < numbers[6] || numbers[9] < numbers[7]) {
    trace.write(("Set placement failed " + std::to_string(GetLastError())).c_str());
    return false;
  }
  // The frame goes back to normal first, so the rectangle is applied to its normal state before it
  // is maximized or minimized.
  frame_->restore();
  frame_->moveSizeTo(IRectangle(IPoint(numbers[6], numbers[7]), IPoint(numbers[8], numbers[9])));
  if (numbers[1] == showMaximized)
    frame_->maximize();
  else if (numbers[1] == showMinimized)
    frame_->minimize();
  restored_ = true;
  return true;
}

// A failed save is traced and does not stop the close. Returning false leaves the event for
// further handling.
bool IPHWindowSave::closed(IFrameEvent &) {
  try {
    save();
  } catch (const IException &exception) {
    IPHTrace trace("IPHWindowSave::closed(IFrameEvent&)", 2, "");
    trace.write(exception);
  }
  return false;
}
