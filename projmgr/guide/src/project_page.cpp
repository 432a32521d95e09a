// The kind page: the listed kinds, their descriptions and the configuration
// file choice.
#include "project_page.hpp"

#include "guide_texts.hpp"
#include "kenguide_book.hpp"

#include <icolor.hpp>
#include <ifont.hpp>
#include <istddlg.hpp>
#include <orxwenv.h>

#include <algorithm>
#include <string>

namespace {
// List text, description, kind; Cadrell is known but never listed.
struct Kind {
  unsigned long text;
  unsigned long description;
  Project kind;
};
constexpr Kind kKinds[] = {
    {5041, 5063, Empty}, {5042, 5064, Cadrell}, {5043, 5065, ZOQ_NFS}, {5044, 5066, ZOQ_Local}};
} // namespace

namespace {
// TEXT broken into lines at blanks, each as wide as WIDTH at most in FONT
// (a word wider than that stands alone), so that the description box shows
// all of it rather than cutting it at its edge.
std::string wrapped(const std::string &text, const IFont &font, long width) {
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t blank = text.find(' ', at);
    const std::string word = text.substr(at, blank == std::string::npos ? blank : blank - at);
    at = blank == std::string::npos ? text.size() : blank + 1;
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && font.textWidth(longer) > width) {
      out += line + "\r\n";
      line = word;
    } else {
      line = longer;
    }
  }
  return out + line;
}
} // namespace

void ProjectPage::showDescription(unsigned long id) {
  const long width = std::max(kindText.size().width(), kindText.minimumSize().width()) -
                     2 * IMultiLineEdit::textIndent - 2;
  kindText.setText(wrapped(guideText(id).str(), kindText.font(), width).c_str());
}

ProjectPage::ProjectPage(unsigned long id, KenGuideBook *book, INotebook *notebook)
    : PlainPage(id, book, notebook), listChoice(listChoiceId, &client, &client),
      fileChoice(fileChoiceId, &client, &client, IRectangle(), IControl::noStyle),
      fileLabel(fileLabelId, &client, &client), fileField(fileFieldId, &client, &client),
      browseButton(browseId, &client, &client), listLabel(listLabelId, &client, &client),
      kinds(kindListId, &client, &client), descriptionLabel(descriptionLabelId, &client, &client),
      kindText(kindDescriptionId, &client, &client) {
  setTitle(5036);
  setDescription(5037);
  // The labels on the page's grey, not on strips of their own.
  listLabel.setBackgroundColor(IColor::paleGray);
  descriptionLabel.setBackgroundColor(IColor::paleGray);
  listLabel.setFont(textFont);
  listLabel.setText(guideText(5080));
  kinds.setFont(textFont);
  kinds.setMinimumSize(ISize(265, 100));
  descriptionLabel.setFont(textFont);
  descriptionLabel.setText(guideText(5081));
  kindText.setForegroundColor(IColor::black);
  kindText.setFont(textFont);
  kindText.setMinimumSize(ISize(265, 100));
  // The file choice under the list: a project of another solution the
  // system delivers (the C solution, say) is made from its solution file.
  for (IControl *control :
       std::initializer_list<IControl *>{&listChoice, &fileChoice, &fileLabel, &browseButton})
    control->setFont(textFont);
  for (IControl *control : std::initializer_list<IControl *>{&listChoice, &fileChoice, &fileLabel})
    control->setBackgroundColor(IColor::paleGray);
  fileField.setFont(textFont);
  fileField.setMinimumSize(ISize(180, fileField.minimumSize().height()));
  listChoice.setText(guideText(5082));
  fileChoice.setText(guideText(5083));
  fileLabel.setText(guideText(5084));
  browseButton.setText(guideText(5085));
  client.addToCell(&listLabel, 2, 1);
  client.addToCell(&kinds, 2, 2, 4, 10);
  client.addToCell(&descriptionLabel, 7, 1);
  client.addToCell(&kindText, 7, 2, 4, 10);
  client.addToCell(&listChoice, 2, 13, 4, 1);
  client.addToCell(&fileChoice, 2, 14, 4, 1);
  client.addToCell(&fileLabel, 7, 13, 4, 1);
  client.addToCell(&fileField, 7, 14, 3, 1);
  client.addToCell(&browseButton, 10, 14);
  fillProjectList();
  ICommandHandler::handleEventsFor(this);
  ISelectHandler::handleEventsFor(this);
  ISelectHandler::handleEventsFor(&kinds);
}

ProjectPage::~ProjectPage() {
  ICommandHandler::stopHandlingEventsFor(this);
  ISelectHandler::stopHandlingEventsFor(this);
  ISelectHandler::stopHandlingEventsFor(&kinds);
}

bool ProjectPage::fillProjectList() {
  // In the order inserting each of 5043, 5044, 5041 at the front gives.
  for (unsigned long text : {5041ul, 5044ul, 5043ul})
    kinds.addAsLast(guideText(text));
  kinds.select(0);
  kinds.setTop(0);
  showDescription(5063);
  return true;
}

bool ProjectPage::focusProjectList() {
  kinds.setFocus();
  return true;
}

Project ProjectPage::selectedProject() const {
  if (kinds.selection() == IListBox::noSelection)
    return Empty;
  const IString text(kinds.itemText(static_cast<unsigned long>(kinds.selection())));
  for (const Kind &kind : kKinds)
    if (text == guideText(kind.text))
      return kind.kind;
  return Empty;
}

void ProjectPage::choiceChanged(unsigned long id) {
  const bool list = id == listChoiceId;
  if ((list && !listChoice.isSelected()) || (!list && !fileChoice.isSelected()))
    return;
  for (IControl *control : std::initializer_list<IControl *>{&listLabel, &kinds, &descriptionLabel})
    control->enable(list);
  for (IControl *control : std::initializer_list<IControl *>{&fileLabel, &fileField, &browseButton})
    control->enable(!list);
}

bool ProjectPage::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case listChoiceId:
  case fileChoiceId:
    choiceChanged(event.commandId());
    break;
  case browseId: {
    const char *path = readenv("CONFIG_PATH", "Plexhall");
    std::string first = path != nullptr ? path : "";
    first = first.substr(0, first.find(';'));
    IFileDialog::Settings settings;
    settings.setTitle("Select a configuration file").setFileName(first + "\\*" + ".SLX");
    const IFileDialog dialog(IWindow::desktopWindow(), this, settings);
    if (dialog.pressedOK()) {
      const std::string &chosen = dialog.fileName();
      const size_t slash = chosen.rfind('\\');
      fileField.setText(slash == std::string::npos ? chosen.c_str()
                                                   : chosen.substr(slash + 1).c_str());
    }
    break;
  }
  default:
    break;
  }
  return true;
}

bool ProjectPage::selected(ISelectEvent &event) {
  if (event.listBox() != &kinds)
    return false;
  if (kinds.selection() != IListBox::noSelection) {
    const IString text(kinds.itemText(static_cast<unsigned long>(kinds.selection())));
    for (const Kind &kind : kKinds)
      if (text == guideText(kind.text))
        showDescription(kind.description);
  }
  if (book_ != nullptr)
    book_->projectChanged(selectedProject());
  return false;
}
