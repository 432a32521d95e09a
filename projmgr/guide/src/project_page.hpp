// The first page: the kind of project, with a description of each.
#pragma once

#include "guide_page.hpp"
#include "guide_project.hpp"
#include "installed_solutions.hpp"

#include <ilistctl.hpp>
#include <imenu_handler.hpp>
#include <imle.hpp>
#include <iselhdr.hpp>

#include <vector>

class ProjectPage : public PlainPage, public ICommandHandler, public ISelectHandler {
public:
  enum ControlId : unsigned long {
    listChoiceId = 1584,
    fileChoiceId = 1585,
    fileLabelId = 1586,
    fileFieldId = 1587,
    browseId = 1588,
    listLabelId = 1580,
    kindListId = 1581,
    descriptionLabelId = 1582,
    kindDescriptionId = 1583
  };

  ProjectPage(unsigned long id, KenGuideBook *book, INotebook *notebook);
  ~ProjectPage() override;

  virtual bool fillProjectList();
  virtual bool focusProjectList();
  // The kind of the selected item; Empty for a text of no kind.
  virtual Project selectedProject() const;
  // A solution file is used when it is named in the file field (its choice selected) or is
  // one of the installation's, chosen in the list.
  bool usesConfigFile() const;
  IString configFileName() const;

  IListBox &kindList() { return kinds; }
  IMultiLineEdit &kindDescription() { return kindText; }
  // Shows description text ID in the box, broken into lines that fit it.
  void showDescription(unsigned long id);
  void showDescription(const std::string &text);
  // The installation's solution chosen in the list, or null.
  const InstalledSolution *chosenSolution() const;
  // The text of the item chosen in the list; empty when none is.
  IString chosenText() const;
  IEntryField &configField() { return fileField; }
  // The choice between the list and a configuration file changed to ID.
  void choiceChanged(unsigned long id);

protected:
  bool command(ICommandEvent &event) override;
  bool selected(ISelectEvent &event) override;

private:
  IRadioButton listChoice;
  IRadioButton fileChoice;
  IStaticText fileLabel;
  IEntryField fileField;
  IPushButton browseButton;
  IStaticText listLabel;
  IListBox kinds;
  IStaticText descriptionLabel;
  IMultiLineEdit kindText;
  // The installation's solutions, listed after the kinds.
  std::vector<InstalledSolution> solutions_;
};
