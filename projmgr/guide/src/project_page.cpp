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

void ProjectPage::showDescription(unsigned long id) { showDescription(guideText(id).str()); }

void ProjectPage::showDescription(const std::string &text) {
  const long width = std::max(kindText.size().width(), kindText.minimumSize().width()) -
                     2 * IMultiLineEdit::textIndent - 2;
  kindText.setText(wrapped(text, kindText.font(), width).c_str());
}

namespace {
// TEXT with %1 and %2 in place of FIRST and SECOND.
std::string withInserts(const IString &text, const std::string &first, const std::string &second) {
  std::string result = text.str();
  for (const auto &[mark, value] : {std::pair{"%1", first}, std::pair{"%2", second}})
    for (size_t at = result.find(mark); at != std::string::npos;
         at = result.find(mark, at + value.size()))
      result.replace(at, 2, value);
  return result;
}

// The solution files the listed kinds are made of: the list offers them as those kinds.
const std::vector<std::string> kKindSolutions = {"DRPLI.SLX",    "DRPLIRDV.SLX", "ZOQPLIM.SLX",
                                                 "ZOQPLIMR.SLX", "ZOQPLIL.SLX",  "ZOQPLILR.SLX"};
} // namespace

const InstalledSolution *ProjectPage::chosenSolution() const {
  if (kinds.selection() == IListBox::noSelection)
    return nullptr;
  const IString text(kinds.itemText(static_cast<unsigned long>(kinds.selection())));
  for (const InstalledSolution &solution : solutions_)
    if (text == IString(withInserts(guideText(5086), solution.name, solution.file).c_str()))
      return &solution;
  return nullptr;
}

IString ProjectPage::chosenText() const {
  if (kinds.selection() == IListBox::noSelection)
    return IString();
  return IString(kinds.itemText(static_cast<unsigned long>(kinds.selection())));
}

bool ProjectPage::usesConfigFile() const {
  return fileChoice.isSelected() || chosenSolution() != nullptr;
}

IString ProjectPage::configFileName() const {
  if (!fileChoice.isSelected())
    if (const InstalledSolution *solution = chosenSolution())
      return IString(solution->file.c_str());
  return IString(fileField.text());
}

ProjectPage::ProjectPage(unsigned long id, KenGuideBook *book, INotebook *notebook)
    : PlainPage(id, book, notebook), listChoice(listChoiceId, &client, &client),
      fileChoice(fileChoiceId, &client, &client, IRectangle(), IControl::noStyle),
      fileLabel(fileLabelId, &client, &client), fileField(fileFieldId, &client, &client),
      browseButton(browseId, &client, &client), listLabel(listLabelId, &client, &client),
      kinds(kindListId, &client, &client), descriptionLabel(descriptionLabelId, &client, &client),
      // Read only and no tab stop: it tells of the kind chosen, and Enter goes on to Next.
      kindText(kindDescriptionId, &client, &client, IRectangle(), IMultiLineEdit::readOnly) {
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
  // Then the projects of the other solutions the installation holds (the C solution, say),
  // so that none has to be named.
  const char *path = readenv("CONFIG_PATH", "Plexhall");
  solutions_ = installedSolutions(path != nullptr ? path : "", kKindSolutions);
  for (const InstalledSolution &solution : solutions_)
    kinds.addAsLast(IString(withInserts(guideText(5086), solution.name, solution.file).c_str()));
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
    if (const InstalledSolution *solution = chosenSolution())
      showDescription(solution->description.empty()
                          ? withInserts(guideText(5087), solution->file, std::string())
                          : solution->description);
  }
  if (book_ != nullptr)
    book_->projectChanged(selectedProject());
  return false;
}
