// The PL/I guide book: its pages, the page sets of each kind of project, the
// title, the completeness check and Finish.
#pragma once

#include "guide_book.hpp"
#include "guide_project.hpp"
#include "project_creation.hpp"

#include <ihelp.hpp>

#include <memory>

class CadrellPage;
class KenGuideBook;
class FilePage;
class LocnPage;
class ProjectPage;

// Creates its page on the first request and owns it.
template <typename Page> class PageHolder {
public:
  PageHolder(unsigned long id, KenGuideBook *book, INotebook *notebook)
      : id_(id), book_(book), notebook_(notebook) {}
  Page &page() {
    if (!page_)
      page_ = std::make_unique<Page>(id_, book_, notebook_);
    return *page_;
  }
  bool exists() const { return page_ != nullptr; }
  Page *pageIfAny() const { return page_.get(); }

private:
  unsigned long id_;
  KenGuideBook *book_;
  INotebook *notebook_;
  std::unique_ptr<Page> page_;
};

class KenGuideBook : public GuideBook, public CreationPages {
public:
  KenGuideBook(unsigned long id, IWindow *owner);
  ~KenGuideBook() override;

  // The kind page's selection changed to KIND.
  virtual void projectChanged(Project kind);
  virtual void setProjectTitle(Project kind);

  void addEmptyPages();
  void addCadrellPages();
  void addZOQ_NFSPages();
  void addZOQ_LocalPages();
  void removeProjectPages(Project kind);
  void removeEmptyPages();
  void removeCadrellPages();
  void removeZOQ_NFSPages();
  void removeZOQ_LocalPages();
  void addInitialPages();
  unsigned long firstIncompletePage();
  void updateTitle();
  int createProject();

  Project currentProject() const { return project_; }
  const IString &projectFileName() const { return projectFileName_; }
  IString viewText() const { return viewText_; }
  ProjectPage &projectPage();
  LocnPage &locnPage();
  FilePage &filePage();
  CadrellPage &cadrellPage();
  unsigned long fileHandle() const { return fileHandle_; }
  unsigned long cadrellHandle() const { return cadrellHandle_; }
  unsigned long locnHandle() const { return locnHandle_; }
  unsigned long projectHandle() const { return projectHandle_; }
  ProjectCreation &creation() { return creation_; }
  IHelpWindow &helpWindow() { return help_; }

  // What the pages give to the creation.
  Project kind() const override { return project_; }
  IString projectFile() const override;
  IString projectName() const override;
  IString projectDirectory() const override;
  IString programName() const override;
  IWindow *messageOwner() const override;

protected:
  bool command(ICommandEvent &event) override;
  bool select(IPageSelectEvent &event) override;

private:
  bool finish();

  PageHolder<FilePage> fileHolder_;
  PageHolder<CadrellPage> cadrellHolder_;
  PageHolder<LocnPage> locnHolder_;
  PageHolder<ProjectPage> projectHolder_;
  IHelpWindow help_;
  // Answers the Help button and F1 with the help window.
  IHelpHandler helpHandler_;
  unsigned long fileHandle_ = 0;
  unsigned long cadrellHandle_ = 0;
  unsigned long locnHandle_ = 0;
  unsigned long projectHandle_ = 0;
  Project project_ = Empty;
  IString viewText_;
  int firstSelection_ = 1;
  IString projectFileName_;
  ProjectCreation creation_;
};

// The language library: "ORXWS" and SOLUTION_LANG_SUPPORT's language part
// (behind its first ";"), ENG when unset; kept for the program's life.
// Raises the class library's error when that library cannot be loaded.
IString languageLibraryName();
// The name for the value VALUE of SOLUTION_LANG_SUPPORT (null: unset).
IString languageLibraryNameFor(const char *value);
