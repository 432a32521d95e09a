// The page of the Cadrell kind: a choice of two options.
#pragma once

#include "guide_page.hpp"

class CadrellPage : public PlainPage {
public:
  CadrellPage(unsigned long id, KenGuideBook *book, INotebook *notebook);

  virtual bool selectFirst();
  virtual bool focusFirst();
  virtual bool firstSelected() const;
  virtual bool secondSelected() const;
  // Never holds Finish back.
  virtual bool isComplete() const;
  ISetCanvas &group() { return optionGroup; }

private:
  ISetCanvas optionGroup;
  IRadioButton firstOption;
  IRadioButton secondOption;
};
