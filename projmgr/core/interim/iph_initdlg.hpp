// The open or create project dialog until the windows land: it records that
// it was made, shown and closed (in the trace, level 1, "IPHInitialDialog").
#pragma once

class IPHInitialDialog {
public:
  IPHInitialDialog();
  ~IPHInitialDialog();
  void setFocus();
  void show();
  void close();
};
