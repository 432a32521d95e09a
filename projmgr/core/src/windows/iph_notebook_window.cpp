/*
 * Keeps a notebook's page windows alive for as long as their pages, and offers a text page that
 * converts line ends both ways. addLastPage takes a window over into owned_, and remove destroys
 * it when its page goes. The text page turns line feeds into the pairs the edit control needs, and
 * textWithLineFeeds turns them back.
 */
#include "iph_notebook_window.hpp"

#include <iphtrace.hpp>

#include <string>

IPHNotebookWindow::IPHNotebookWindow(unsigned long id, IWindow *parent, IWindow *owner,
                                     const IRectangle &rectangle, unsigned long style)
    : INotebook(id, parent, owner, rectangle, style) {
  IPHTrace trace("IPHNotebookWindow::IPHNotebookWindow()", 2, "");
  handleEventsFor(this);
  show();
}

IPHNotebookWindow::~IPHNotebookWindow() {
  IPHTrace trace("IPHNotebookWindow::~IPHNotebookWindow()", 2, "");
  // Pages are removed while events are still handled, so that the removals can reach remove.
  removeAllPages();
  stopHandlingEventsFor(this);
}

unsigned long IPHNotebookWindow::addLastPage(const PageSettings &settings,
                                             std::unique_ptr<IWindow> window) {
  IWindow *shown = window.get();
  const unsigned long page = INotebook::addLastPage(settings, shown);
  // Ownership is stored after the page exists; if adding it throws, the unique_ptr still frees the
  // window. A page without a window gets no entry.
  if (shown)
    owned_[shown] = std::move(window);
  return page;
}

bool IPHNotebookWindow::select(IPageSelectEvent &) { return false; }

bool IPHNotebookWindow::remove(IPageRemoveEvent &event) {
  owned_.erase(event.pageWindow());
  return true;
}

IPHNotebookPage::IPHNotebookPage(IWindow *parent, unsigned long, const char *text)
    : IMultiLineEdit(pageId, parent, parent) {
  std::string shown;
  // A Windows edit control breaks lines at a carriage return and line feed pair. "a\nb\r\nc"
  // becomes "a\r\nb\r\nc": pairs already there are not doubled. Null text gives an empty page.
  for (const char *at = text ? text : ""; *at; ++at) {
    if (*at == '\n' && (shown.empty() || shown.back() != '\r'))
      shown += '\r';
    shown += *at;
  }
  addAsLast(shown.c_str());
  setCursorLinePosition(0);
  setTop(0);
  show();
}

IString IPHNotebookPage::textWithLineFeeds() const {
  const std::string all = text();
  std::string stored;
  // Drops a carriage return only before a line feed; a lone one stays. Text that came in with
  // pairs therefore goes back with plain line feeds.
  for (size_t at = 0; at < all.size(); ++at)
    if (!(all[at] == '\r' && at + 1 < all.size() && all[at + 1] == '\n'))
      stored += all[at];
  return IString(stored.c_str());
}
