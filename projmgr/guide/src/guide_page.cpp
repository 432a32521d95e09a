// The guide page frame and its one-column layout.
#include "guide_page.hpp"

#include "guide_texts.hpp"

#include <icolor.hpp>
#include <inotebk.hpp>

// Gives each guide page its shared parts: a blue heading, a description and an inner canvas for
// the page's own controls. The base class creates and colours them, and PlainPage then places them
// in cells. Titles and descriptions are set later by text number.
GuidePage::GuidePage(unsigned long id, KenGuideBook *book, INotebook *notebook)
    : IMultiCellCanvas(id, notebook, notebook), book_(book), client(24558, this, this),
      headingFont(guideText(6003).str(), 10), textFont(guideText(6004).str(), 8),
      heading(24550, this, this), description(24552, this, this) {
  setBackgroundColor(IColor::paleGray);
  client.setBackgroundColor(IColor::paleGray);
  heading.setForegroundColor(IColor::blue);
  heading.setBackgroundColor(IColor::paleGray);
  heading.setFont(headingFont);
  description.setForegroundColor(IColor::black);
  description.setBackgroundColor(IColor::paleGray);
  description.setFont(textFont);
}

GuidePage::~GuidePage() = default;

bool GuidePage::setTitle(unsigned long id) {
  title_ = guideText(id);
  // The heading shows the bare title until the book's showStepHeader puts a step number before it;
  // title_ keeps the text without that number.
  heading.setText(title_);
  return true;
}

bool GuidePage::setDescription(unsigned long id) {
  description.setText(guideText(id));
  return true;
}

PlainPage::PlainPage(unsigned long id, KenGuideBook *book, INotebook *notebook)
    : GuidePage(id, book, notebook) {
  addToCell(&heading, 2, 2, 4, 1);
  // The description and the client start in column 3, so they are indented by column 2's width of
  // 15 against the heading.
  addToCell(&description, 3, 4, 1, 1);
  addToCell(&client, 3, 6, 2, 1);
  heading.setMinimumSize(ISize(540, 20));
  description.setMinimumSize(ISize(460, 55));
  setColumnWidth(1, 5);
  setColumnWidth(2, 15);
  setColumnWidth(4, 150);
  setRowHeight(1, 1);
  setRowHeight(3, 1);
  setRowHeight(5, 1);
  setMinimumSize(ISize(150, 150));
}
