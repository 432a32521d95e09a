// The general settings and the session control window's own.
#include "settings/general_settings.hpp"

#include "bindings/engine_tk.hpp"
#include "bindings/heap_check_tk.hpp"
#include "services/engine_features.hpp"
#include "services/session_services.hpp"
#include "settings/profile_stream.hpp"
#include "settings/screen_metrics.hpp"
#include "settings/settings_defaults.hpp"

// All four colours start as settingsColor7(); without defaults they keep that value until read()
// replaces them.
GeneralSettings::GeneralSettings(bool withDefaults)
    : containerColorA(settingsColor7()), containerColorB(settingsColor7()),
      listColorA(settingsColor7()), listColorB(settingsColor7()) {
  if (withDefaults)
    fillDefaults();
}

// Sets the option words to their base values first, because the engine's answers below are only
// ever added as bits.
void GeneralSettings::fillDefaults() {
  sessionOptions_ = 0x16D;
  generalOptions = 0x44;
  {
    // The inner block ends this binding's life before the heap check binding is made.
    EngineTK binding(currentSessionServices());
    if (binding.defaultSettingBit28() != 0)
      generalOptions |= runOptionBit;
  }
  // The capability is asked first, so HeapCheckTK is not even constructed for an engine that
  // cannot check the heap.
  if (EngineFeatures().canCheckHeap() != 0 &&
      HeapCheckTK(currentSessionServices()).defaultHeapCheck())
    generalOptions |= heapCheckBit;
  containerColorA = settingsColor0();
  containerColorB = settingsColor7();
  containerFont = IFont();
  listColorA = settingsColor0();
  listColorB = settingsColor7();
  listContainerFont = IFont();
  listFont = IFont();
  // The upper right of the screen: two fifths of its width, a third of its
  // height.
  const IPoint origin = desktopOrigin();
  const ISize screen = screenSize();
  const IPoint far = desktopFarCorner();
  // Multiplying before dividing keeps the integer result exact to the pixel. On a 1000 by 900
  // screen at origin 0,0 the left edge is 3000 / 5 = 600 and the bottom edge is 300.
  const long x1 = origin.x() + screen.width() * 3 / 5, y1 = origin.y();
  const long x2 = far.x(), y2 = origin.y() + screen.height() / 3;
  sessionRect = spannedRect(x1, y1, x2, y2);
  sessionSplitPercent = 30;
}

void GeneralSettings::assign(const GeneralSettings &other) { *this = other; }

// Flips the recorded state and tells the engine first. If that call throws, the record keeps its
// old value and still matches what was last set.
void GeneralSettings::toggleHeapCheck(SessionServices &services) {
  const bool on = heapCheck() == 0;
  HeapCheckTK(services).setHeapCheck(on);
  setHeapCheck(on);
}

// The values carry no tags or version, so read() must take them in exactly this order; a field
// added to one needs the same place in the other.
ProfileOutputStream &GeneralSettings::write(ProfileOutputStream &stream) const {
  writeProfileRect(stream, sessionRect);
  writeProfileColor(stream, containerColorA);
  writeProfileColor(stream, containerColorB);
  writeProfileFont(stream, containerFont);
  writeProfileColor(stream, listColorA);
  writeProfileColor(stream, listColorB);
  writeProfileFont(stream, listContainerFont);
  writeProfileFont(stream, listFont);
  writeProfileULong(stream, sessionOptions_);
  writeProfileULong(stream, generalOptions);
  writeProfileLong(stream, sessionSplitPercent);
  return stream;
}

// A stream that fails part way leaves the remaining members as they were, since the read helpers
// skip once it is no longer good.
ProfileInputStream &GeneralSettings::read(ProfileInputStream &stream) {
  readProfileRect(stream, sessionRect);
  readProfileColor(stream, containerColorA);
  readProfileColor(stream, containerColorB);
  readProfileFont(stream, containerFont);
  readProfileColor(stream, listColorA);
  readProfileColor(stream, listColorB);
  readProfileFont(stream, listContainerFont);
  readProfileFont(stream, listFont);
  readProfileULong(stream, sessionOptions_);
  readProfileULong(stream, generalOptions);
  readProfileLong(stream, sessionSplitPercent);
  return stream;
}
