// The Cadrell choice page.
#include "cadrell_page.hpp"

#include "guide_texts.hpp"

CadrellPage::CadrellPage(unsigned long id, KenGuideBook *book, INotebook *notebook)
    : PlainPage(id, book, notebook), optionGroup(1751, &client, &client),
      firstOption(1752, &optionGroup, &optionGroup, IRectangle(),
                  IControl::tabStop | IControl::group),
      secondOption(1753, &optionGroup, &optionGroup, IRectangle(), IControl::noStyle) {
  setTitle(5297);
  setDescription(5298);
  optionGroup.setText(guideText(5299));
  optionGroup.setFont(textFont);
  firstOption.setFont(textFont);
  firstOption.setText(guideText(5300));
  secondOption.setFont(textFont);
  secondOption.setText(guideText(5301));
  client.addToCell(&optionGroup, 3, 3, 4, 3);
  selectFirst();
}

bool CadrellPage::selectFirst() {
  firstOption.select();
  return true;
}

bool CadrellPage::focusFirst() {
  firstOption.setFocus();
  return true;
}

bool CadrellPage::firstSelected() const { return firstOption.isSelected(); }

bool CadrellPage::secondSelected() const { return secondOption.isSelected(); }

bool CadrellPage::isComplete() const { return true; }
