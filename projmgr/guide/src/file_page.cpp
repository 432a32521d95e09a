// The program name page: proposes a name once per kind and keeps the user's edits.
#include "file_page.hpp"

#include "guide_texts.hpp"
#include "program_name.hpp"

#include <icolor.hpp>

IString stripTrailingWhiteSpace(const IString &text) {
  std::string value = text.str();
  const size_t end = value.find_last_not_of(" \t\n\v\f\r");
  value.resize(end == std::string::npos ? 0 : end + 1);
  return IString(std::move(value));
}

FilePage::FilePage(unsigned long id, KenGuideBook *book, INotebook *notebook)
    : PlainPage(id, book, notebook), nameCanvas(1550, &client, &client),
      nameLabel(1550, &nameCanvas, &nameCanvas), nameField(1551, &nameCanvas, &nameCanvas) {
  client.addToCell(&nameCanvas, 3, 3);
  nameLabel.setText(guideText(5001));
  nameLabel.setFont(textFont);
  nameLabel.setBackgroundColor(IColor::paleGray);
  nameCanvas.addToCell(&nameLabel, 1, 1);
  nameField.setForegroundColor(IColor::black);
  nameField.setFont(textFont);
  nameField.setLimit(8);
  nameField.setMinimumSize(ISize(120, nameField.minimumSize().height()));
  nameCanvas.addToCell(&nameField, 3, 1);
  setTitle(5004);
  setDescription(5005);
  setup(Empty);
}

bool FilePage::setup(Project kind) {
  proposalPending = true;
  nameField.setText(defaultProgramName(kind));
  return true;
}

bool FilePage::initPage(Project kind, const IString &projectName) {
  if (kind > ZOQ_Local) {
    nameField.setText("MAIN");
  } else if (proposalPending) {
    nameField.setText(proposedProgramName(kind, projectName));
    proposalPending = false;
  }
  nameField.selectAll();
  nameField.setFocus();
  return true;
}

IString FilePage::buildName(const IString &name) { return ::buildName(name); }

bool FilePage::isComplete() const { return !programName().isEmpty(); }

IString FilePage::programName() const { return stripTrailingWhiteSpace(nameField.text()); }
