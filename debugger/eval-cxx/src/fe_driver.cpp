// The driver object: creation, the current driver, slots, target set-up and the
// output base.
#include "driver/fe_driver.h"
#include "driver/fe_gen_settings.h"

#include "driver/fe_messages.h"
#include "driver/fe_paths.h"
#include "fe/fe_depend.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_message_text.h"
#include "fe/fe_option_parser.h"
#include "fe/fe_option_receiver.h"

#include <cstdlib>

namespace {

// Creates the driver object, tracks which one is current and keeps its text slots, from which the
// output base name is built. The pointer here does not own the driver: the caller of
// feCreateDriver does, and the destructor clears the pointer. Destroying the current driver also
// releases the front end's shared state.
FeDriver *gCurrent = nullptr;

const char *const kPrecompiledDefault = "rudurev.uro";

// Captions come from the second message set of the front end's message file.
std::string caption(int number) {
  static FeMessageSource source;
  if (!source.report)
    source.report = [](int message, const std::string &insert1, const std::string &insert2) {
      orx::fe::feReportNoPosition(message, insert1.c_str(), insert2.c_str());
    };
  char *text = feGetMessage(&source, 2, number, nullptr, nullptr, nullptr, nullptr);
  // A message that is not found gives an empty caption; the returned text is freed here once
  // copied.
  std::string result = text ? text : "";
  std::free(text);
  return result;
}

} // namespace

FeDriver::FeDriver() {
  slots[kFeSlotPrecompiled] = kPrecompiledDefault;
  // Made before the next two steps, which both refer to it.
  receiver = std::make_unique<orx::fe::FeEvaluatorOptionReceiver>(settings, ppOptions);
  receiverHolder.receiver = receiver.get();
  orx::fe::feOptionParserInstall(optionParser, *receiver);
}

FeDriver::~FeDriver() {
  // A driver replaced by a newer one skips this, so it does not tear down state its successor is
  // using.
  if (gCurrent == this) {
    orx::fe::feDependClose(orx::fe::feDependFile()); // through this driver's file services
    gCurrent = nullptr;
    feDropTarget();
    feGenSettingsDestroy();
    feClearOptionLists();
    feResetSourceState();
    feResetPathState();
    feFreeAll1M();
  }
}

std::unique_ptr<FeDriver> feCreateDriver() {
  auto driver = std::make_unique<FeEvaluatorDriver>();
  gCurrent = driver.get();
  orx::fe::feSetMessageTextSource(caption);
  return driver;
}

FeDriver *feCurrentDriver() { return gCurrent; }

orx::fe::FeOptionEntry *feDriverOptionTable() { return orx::fe::feOptionTableCells()[0]; }

void feDriverResetOptions(FeDriver &driver) {
  orx::fe::feOptionDefaults(driver.settings);
  driver.settings.browseFull = false;
  driver.settings.crossReference = false;
}

void feCreateTarget(FeDriver &) {
  feGenSettingsCreate(1);
  selectTarget(2);
}

// Null empties the slot, which feSlot then reports as null, while an empty string is stored as a
// value. An index out of range is ignored.
void feSetSlot(FeDriver &driver, const char *text, int index) {
  if (index < 0 || index >= kFeSlotCount)
    return;
  if (text == nullptr)
    driver.slots[index].reset();
  else
    driver.slots[index] = std::string(text);
}

// The pointer goes into the slot's own string and is valid until that slot changes.
const char *feSlot(const FeDriver &driver, int index) {
  if (index < 0 || index >= kFeSlotCount || !driver.slots[index])
    return nullptr;
  return driver.slots[index]->c_str();
}

const char *feSlot14(const FeDriver &driver) { return feSlot(driver, kFeSlotFurtherName); }

// An empty option gives the plain name, a directory is put before the name, and otherwise the
// option itself is the base: out/a.obj becomes out\a.
void feMakeOutputBase(FeDriver &driver) {
  std::string option = driver.slots[kFeSlotOutputOption].value_or("");
  std::string name = driver.slots[kFeSlotOutputName].value_or("");
  std::string base;
  if (option.empty()) {
    base = name;
  } else if (feIsDirectoryName(option.c_str())) {
    base = option + name;
  } else {
    // Works on a copy, so the option slot keeps its slashes.
    feReplaceChar(option, '/', '\\');
    // Only an extension is cut: a "." in a directory name stays.
    base = feHasNoExtension(option) ? option : option.substr(0, mbsLastChar(option, '.'));
  }
  driver.slots[kFeSlotOutputBase] = base;
}

std::string feSourceBaseName() {
  if (gCurrent == nullptr || gCurrent->sourcePath.empty())
    return "";
  const std::string &p = gCurrent->sourcePath;
  size_t sep = mbsLastChar(p, '\\');
  return sep == std::string::npos ? p : p.substr(sep + 1);
}

std::string feSourceDirectory() {
  const std::vector<std::string> &a = feIncludeArray();
  return a.empty() ? std::string() : a[0];
}

// Sizes above 7 grow by 4, so 8 gives 12. Smaller ones grow by 2 when the switch is on and the
// target's sizeFlag is unset, so 7 gives 9; having no target counts as unset.
size_t feAdjustSize(size_t n, bool frontEndSwitch) {
  if (n > 7)
    return n + 4;
  const orx::fe::FeTarget *target = feTargetDescription();
  bool flag = target != nullptr && target->sizeFlag;
  return !flag && frontEndSwitch ? n + 2 : n;
}
