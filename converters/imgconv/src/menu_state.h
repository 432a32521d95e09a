// Which menu items are enabled, from what the list and its controls hold.
#pragma once

#include "file_kind.h"

struct MenuFacts {
  bool groupLayout = false;
  bool anyBoxChecked = false;        // a record's check box (Group layout)
  bool saveToHasText = false;        // saveToEdit
  bool anyEditHasText = false;       // a record's edit field (Items layout)
  bool focusOnSaveTo = false;        // focusedControl is saveToEdit
  bool focusOnRecordControl = false; // focusedControl is one of the records' controls
  FileKind fileKind = FileKind::bitmap;
  bool writeWindows = true;
};

struct MenuEnabling {
  bool save = false;
  bool selectFilename = false;
  bool modes = false; // Group and Items
  bool operator==(const MenuEnabling &) const = default;
};

MenuEnabling menuEnabling(const MenuFacts &facts);
