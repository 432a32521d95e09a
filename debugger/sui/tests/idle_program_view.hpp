// A program view of the tests that does nothing it is asked: dialogs and
// records only hold on to it or read its rectangles.
#pragma once

#include "model/part_view_set.hpp"

class IdleProgramView : public ProgramView {
public:
  uint16_t viewNumber() const override { return 1; }
  bool isOpen() const override { return true; }
  bool isVisible() const override { return true; }
  void show() override {}
  void hide() override {}
  void activate() override {}
  void bringToFront() override {}
  void close() override {}
  void minimize() override {}
  bool showThreadLocation() override { return true; }
  bool showLocation(const ThreadViewLocation *) override { return true; }
  void updateStepButtons() override {}
  void redrawHeldLine(const ThreadViewLocation *) override {}
  void repaintPrefixes() override {}
  void reloadSourceFile(uint32_t) override {}
  void executionStarted(int) override {}
  void executionEnded(int) override {}
  void saveToProfile() override {}
  void focusSourceText() override {}
};
