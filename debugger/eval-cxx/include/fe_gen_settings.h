// The driver's code-generation settings object, made once at start-up.
#pragma once

#include "fe/fe_target.h"

class FeGenSettings final : public orx::fe::FeGenSettingsBase {
public:
  FeGenSettings();
  // The two identity hooks of the intermediate-code writer, and the zero hook.
  FeGenSettings *identityHook(void *, void *, void *) { return this; }
  static int zeroHook() { return 0; }
};

// The one settings object (null before start-up).
FeGenSettings *feGenSettings();
// With MODE 1 makes the settings object, keeps it in feGenSettings and answers it; any other
// mode makes nothing and answers null.
FeGenSettings *feGenSettingsCreate(int mode);
// Destroys the settings object.
void feGenSettingsDestroy();
