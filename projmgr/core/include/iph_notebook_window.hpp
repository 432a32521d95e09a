// IPHNotebookWindow: a notebook that owns its pages' windows and deletes
// each when its page is removed. IPHNotebookPage: an editable page text.
#pragma once

#include <imle.hpp>
#include <inotebk.hpp>
#include <istring.hpp>

#include <map>
#include <memory>

class IPHNotebookWindow : public INotebook, public IPageHandler {
public:
  IPHNotebookWindow(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle,
                    unsigned long style = tabStop);
  ~IPHNotebookWindow() override;

  // Adds a last page showing WINDOW, which the notebook then owns.
  unsigned long addLastPage(const PageSettings &settings, std::unique_ptr<IWindow> window);

protected:
  bool select(IPageSelectEvent &event) override;
  bool remove(IPageRemoveEvent &event) override;

private:
  std::map<IWindow *, std::unique_ptr<IWindow>> owned_;
};

class IPHNotebookPage : public IMultiLineEdit {
public:
  static constexpr unsigned long pageId = 4071;
  // TEXT with line feeds; each line feed not already after a carriage
  // return is shown as a carriage return and line feed. ID is not used.
  IPHNotebookPage(IWindow *parent, unsigned long id, const char *text);
  // The page's text with each carriage return and line feed as a line feed.
  IString textWithLineFeeds() const;
};
