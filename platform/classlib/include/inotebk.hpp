// INotebook: pages, each with a tab and a window, one of them on top. The
// tabs run along the top edge, major tab size wide and high, in page order;
// the page area below them is the notebook's page size, and the top page's
// window fills it while the other pages' windows are hidden. Turning to
// another page by a click on its tab or by call sends one page-select event
// with the page's id to the notebook's handlers; removing a page sends one
// page-remove event with its id while the page is still in the notebook.
#pragma once

#include "icontrol.hpp"
#include "ihandler.hpp"

#include <string>
#include <vector>

class INotebook : public IControl {
public:
  // Parameter 1: the page id.
  static constexpr unsigned long pageSelectEvent = 0xFFE2;
  // Parameter 1: the page id.
  static constexpr unsigned long pageRemoveEvent = 0xFFEB;
  static constexpr unsigned long noPage = 0;

  class PageSettings {
  public:
    explicit PageSettings(const char *tabText = "") : tabText_(tabText ? tabText : "") {}
    const std::string &tabText() const { return tabText_; }

  private:
    std::string tabText_;
  };

  INotebook(unsigned long id, IWindow *parent, IWindow *owner,
            const IRectangle &rectangle = IRectangle(), unsigned long style = tabStop);

  // Answers the new page's id; the first page added is on top.
  unsigned long addLastPage(const PageSettings &settings = PageSettings(),
                            IWindow *window = nullptr);
  // The same at the front; the first page added is on top.
  unsigned long addFirstPage(const PageSettings &settings = PageSettings(),
                             IWindow *window = nullptr);
  INotebook &removePage(unsigned long page);
  INotebook &removeAllPages();
  unsigned long totalPages() const { return static_cast<unsigned long>(pages_.size()); }
  unsigned long firstPage() const;
  // The page after PAGE; noPage after the last.
  unsigned long nextPage(unsigned long page) const;
  // The page before PAGE; noPage before the first.
  unsigned long previousPage(unsigned long page) const;
  unsigned long lastPage() const;

  INotebook &setWindow(unsigned long page, IWindow *window);
  IWindow *window(unsigned long page) const;
  INotebook &setTabText(unsigned long page, const char *text);
  std::string tabText(unsigned long page) const;

  INotebook &setMajorTabSize(const ISize &size);
  ISize majorTabSize() const { return majorTab_; }
  INotebook &setMinorTabSize(const ISize &size);
  ISize minorTabSize() const { return minorTab_; }

  // No event when PAGE is already on top or is not a page.
  INotebook &turnToPage(unsigned long page);
  unsigned long topPage() const { return top_; }

  ISize pageSize() const;
  // In the notebook's coordinates.
  IRectangle pageRect() const;
  IRectangle tabRect(unsigned long page) const;

  IWindow &moveSizeTo(const IRectangle &rectangle) override;
  bool handleDefault(IEvent &event) override;
  // The top page's id.
  std::string dumpSelection() const override { return std::to_string(top_); }
  // The tab texts, in page order.
  std::vector<std::string> dumpItems() const override;

protected:
  void paintWindow(HDC__ *dc) override;

private:
  struct Page {
    unsigned long id;
    std::string tabText;
    IWindow *window;
  };
  long indexOf(unsigned long page) const;
  void layout();

  std::vector<Page> pages_;
  unsigned long nextId_ = 1;
  unsigned long top_ = noPage;
  ISize majorTab_{80, 24};
  ISize minorTab_;
};

class IPageSelectEvent : public IEvent {
public:
  explicit IPageSelectEvent(const IEvent &event) : IEvent(event) {}
  unsigned long pageHandle() const { return parameter1(); }
  INotebook *notebook() const { return dynamic_cast<INotebook *>(window()); }
};

class IPageRemoveEvent : public IEvent {
public:
  explicit IPageRemoveEvent(const IEvent &event) : IEvent(event) {}
  unsigned long pageHandle() const { return parameter1(); }
  INotebook *notebook() const { return dynamic_cast<INotebook *>(window()); }
  // The page's window; the notebook drops it after the event.
  IWindow *pageWindow() const { return notebook() ? notebook()->window(pageHandle()) : nullptr; }
};

class IPageHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent &event) override;

protected:
  // The page was turned to; true when the handler took the event.
  virtual bool select(IPageSelectEvent &event) = 0;
  // The page is being removed; true when the handler took the event.
  virtual bool remove(IPageRemoveEvent &event);
};
