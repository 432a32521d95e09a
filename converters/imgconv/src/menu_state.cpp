#include "menu_state.h"

MenuEnabling menuEnabling(const MenuFacts &f) {
  MenuEnabling e;
  e.save = f.groupLayout ? f.anyBoxChecked && f.saveToHasText : f.anyEditHasText;
  e.selectFilename = f.groupLayout ? f.focusOnSaveTo : f.focusOnRecordControl;
  // Windows bitmaps have no group writer: no mode to choose.
  e.modes = !(f.fileKind == FileKind::bitmap && f.writeWindows);
  return e;
}
