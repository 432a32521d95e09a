// Objects the control object owns that other parts of the program build:
// the settings manager, the dialog manager, the engine features and the
// integration with the project manager, and the start-up logo.
#pragma once

#include <memory>

class SettingsManager {
public:
  SettingsManager();
  ~SettingsManager();
};

class DialogManager {
public:
  DialogManager();
  ~DialogManager();
  bool isModalDialogOpen() const;
  void popDialog();
};

class EngineFeatures {
public:
  EngineFeatures();
  ~EngineFeatures();
};

class Integration {
public:
  Integration();
  ~Integration();
  bool isEnabled() const;
};

// The product information shown as the start-up logo, and removed again.
void showStartupLogo();
void removeStartupLogo();
