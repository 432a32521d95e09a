// The driver's code-generation settings object, made once at start-up.
#pragma once

#include "fe/fe_target.h"

#include <variant>

class FeGenSettings final : public orx::fe::FeGenSettingsBase {
public:
  FeGenSettings();
  // The two identity hooks of the intermediate-code writer, and the zero hook.
  FeGenSettings *identityHook(void *, void *, void *) { return this; }
  static int zeroHook() { return 0; }
};

// The one settings object (null before start-up).
FeGenSettings *feGenSettings();
// What feGenSettingsCreate answers: the new object, or the mode it was given when that was not 1.
using FeGenSettingsCreated = std::variant<FeGenSettings *, int>;
// With MODE 1 makes the settings object, keeps it in feGenSettings and answers it; any other
// mode makes nothing, leaves feGenSettings alone and answers the mode.
FeGenSettingsCreated feGenSettingsCreate(int mode);
// Destroys the settings object.
void feGenSettingsDestroy();
