// The page that names the program the project builds.
#pragma once

#include "guide_page.hpp"
#include "guide_project.hpp"

class FilePage : public PlainPage {
public:
  FilePage(unsigned long id, KenGuideBook *book, INotebook *notebook);

  // The kind changed: its default program name, proposed again on the next visit.
  bool setup(Project kind);
  // The page became the top page.
  bool initPage(Project kind, const IString &projectName);
  static IString buildName(const IString &name);
  // The name field holds something besides trailing white space.
  bool isComplete() const;
  // The name field with trailing white space stripped.
  IString programName() const;
  IEntryField &nameEntry() { return nameField; }

private:
  IMultiCellCanvas nameCanvas;
  IStaticText nameLabel;
  IEntryField nameField;
  bool proposalPending = true;
};

// TEXT without its trailing blanks, tabs, line ends, vertical tabs and form feeds.
IString stripTrailingWhiteSpace(const IString &text);
