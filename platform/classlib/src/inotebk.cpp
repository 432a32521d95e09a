/*
 * Keeps an ordered list of pages, each with an id, a tab text and an optional window, and shows
 * the window of one page at a time beneath a row of equally wide tabs. Callers name pages by id,
 * which indexOf turns into a position for each operation. Changes to pages, the top page or the
 * geometry go through layout, which places the top window, hides the others and repaints. Clicks
 * end in turnToPage, and page events reach IPageHandler, which offers them to its select and
 * remove hooks.
 */
#include "inotebk.hpp"

#include "control_paint.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <algorithm>

INotebook::INotebook(unsigned long id, IWindow *parent, IWindow *owner, const IRectangle &rectangle,
                     unsigned long style)
    : IControl(id, parent, owner, rectangle, style) {}

// Positions shift when pages are inserted or removed, so they are looked up afresh from the id; -1
// stands for an unknown page.
long INotebook::indexOf(unsigned long page) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].id == page)
      return static_cast<long>(i);
  return -1;
}

unsigned long INotebook::addLastPage(const PageSettings &settings, IWindow *window) {
  // The counter runs on after removals, so an id held for a removed page does not come to mean a
  // newer one.
  const unsigned long id = nextId_++;
  pages_.push_back(Page{id, settings.tabText(), window});
  // The first page to arrive becomes the top one without a select event.
  if (top_ == noPage)
    top_ = id;
  layout();
  return id;
}

unsigned long INotebook::addFirstPage(const PageSettings &settings, IWindow *window) {
  const unsigned long id = nextId_++;
  pages_.insert(pages_.begin(), Page{id, settings.tabText(), window});
  if (top_ == noPage)
    top_ = id;
  layout();
  return id;
}

INotebook &INotebook::removePage(unsigned long page) {
  const long index = indexOf(page);
  if (index < 0)
    return *this;
  // The event goes out while the page is still listed, so a handler can still ask for its text and
  // window.
  sendEvent(pageRemoveEvent, page);
  // A handler may have removed pages already.
  const long at = indexOf(page);
  if (at < 0)
    return *this;
  pages_.erase(pages_.begin() + at);
  // The page that slides into the gap becomes the top one, or the new last page if there was none
  // after it. With A, B, C, removing top B at 1 selects C; removing top C at 2 gives min(2, 1) and
  // selects B. No select event is sent for this.
  if (top_ == page)
    top_ = pages_.empty() ? noPage
                          : pages_[std::min<size_t>(static_cast<size_t>(at), pages_.size() - 1)].id;
  layout();
  return *this;
}

std::vector<std::string> INotebook::dumpItems() const {
  std::vector<std::string> tabs;
  for (const Page &page : pages_)
    tabs.push_back(page.tabText);
  return tabs;
}

INotebook &INotebook::removeAllPages() {
  while (!pages_.empty()) {
    const unsigned long page = pages_.back().id;
    sendEvent(pageRemoveEvent, page);
    // The position is looked up again after the event because a handler may have taken this page
    // out itself; the loop then goes on with what is left.
    const long at = indexOf(page);
    if (at >= 0)
      pages_.erase(pages_.begin() + at);
  }
  top_ = noPage;
  refresh();
  return *this;
}

unsigned long INotebook::firstPage() const { return pages_.empty() ? noPage : pages_.front().id; }

unsigned long INotebook::nextPage(unsigned long page) const {
  const long index = indexOf(page);
  return index < 0 || static_cast<size_t>(index) + 1 >= pages_.size()
             ? noPage
             : pages_[static_cast<size_t>(index) + 1].id;
}

unsigned long INotebook::previousPage(unsigned long page) const {
  const long index = indexOf(page);
  // One test covers both the unknown page (-1) and the first page (0).
  return index <= 0 ? noPage : pages_[static_cast<size_t>(index) - 1].id;
}

unsigned long INotebook::lastPage() const { return pages_.empty() ? noPage : pages_.back().id; }

INotebook &INotebook::setWindow(unsigned long page, IWindow *window) {
  const long index = indexOf(page);
  if (index >= 0) {
    pages_[static_cast<size_t>(index)].window = window;
    layout();
  }
  return *this;
}

IWindow *INotebook::window(unsigned long page) const {
  const long index = indexOf(page);
  return index < 0 ? nullptr : pages_[static_cast<size_t>(index)].window;
}

INotebook &INotebook::setTabText(unsigned long page, const char *text) {
  const long index = indexOf(page);
  if (index >= 0) {
    pages_[static_cast<size_t>(index)].tabText = text ? text : "";
    refresh();
  }
  return *this;
}

std::string INotebook::tabText(unsigned long page) const {
  const long index = indexOf(page);
  return index < 0 ? std::string() : pages_[static_cast<size_t>(index)].tabText;
}

INotebook &INotebook::setMajorTabSize(const ISize &size) {
  majorTab_ = size;
  layout();
  return *this;
}

INotebook &INotebook::setMinorTabSize(const ISize &size) {
  minorTab_ = size;
  return *this;
}

INotebook &INotebook::turnToPage(unsigned long page) {
  // Turning to the page already on top sends no event, so a handler that asks for the same page
  // again does not recurse.
  if (page == top_ || indexOf(page) < 0)
    return *this;
  // The new page is on top and laid out before the event, so handlers see the finished state.
  top_ = page;
  layout();
  sendEvent(pageSelectEvent, page);
  return *this;
}

IRectangle INotebook::pageRect() const {
  // A notebook lower than its tabs gets an empty page area instead of an inverted one: height 20
  // with tabs of 30 gives a top of 20.
  const long top = std::min(majorTab_.height(), size_.height());
  return IRectangle(IPoint(0, top), IPoint(size_.width(), size_.height()));
}

ISize INotebook::pageSize() const { return pageRect().size(); }

IRectangle INotebook::tabRect(unsigned long page) const {
  const long index = indexOf(page);
  if (index < 0)
    return IRectangle();
  // Tabs lie side by side from the left edge: at a width of 80, the page at position 2 covers x
  // from 160 to 240. handleDefault reverses this by division, so the two must change together.
  return IRectangle(IPoint(index * majorTab_.width(), 0),
                    IPoint((index + 1) * majorTab_.width(), majorTab_.height()));
}

IWindow &INotebook::moveSizeTo(const IRectangle &rectangle) {
  // The base call comes first because layout works from the notebook's size and origin.
  IControl::moveSizeTo(rectangle);
  layout();
  return *this;
}

void INotebook::layout() {
  // The page windows are placed in the notebook's parent's coordinates when
  // they are not the notebook's own children.
  const IRectangle area = pageRect();
  for (const Page &page : pages_) {
    if (!page.window)
      continue;
    if (page.id != top_) {
      page.window->hide();
      continue;
    }
    IRectangle placed = area;
    // For example, an origin of (10, 20) moves an area from (0, 25) to (200, 150) to one from (10,
    // 45) to (210, 170).
    if (page.window->parent() != this)
      placed =
          IRectangle(IPoint(origin_.x() + area.minPoint().x(), origin_.y() + area.minPoint().y()),
                     IPoint(origin_.x() + area.maxPoint().x(), origin_.y() + area.maxPoint().y()));
    page.window->moveSizeTo(placed);
    page.window->show();
  }
  refresh();
}

bool INotebook::handleDefault(IEvent &event) {
  if (event.eventId() == WM_LBUTTONDOWN) {
    const long x = GET_X_LPARAM(event.parameter2()), y = GET_Y_LPARAM(event.parameter2());
    // The width test also keeps the division below from dividing by zero. With a width of 80, x =
    // 170 gives position 2; a click right of the last tab selects nothing but still takes the
    // focus.
    if (y >= 0 && y < majorTab_.height() && majorTab_.width() > 0 && x >= 0) {
      const size_t index = static_cast<size_t>(x / majorTab_.width());
      if (index < pages_.size())
        turnToPage(pages_[index].id);
      // As a desktop's tabs: the clicked tab has the keys (its page's
      // controls, which had them, may be hidden now).
      setFocus();
    }
    return true;
  }
  return IControl::handleDefault(event);
}

void INotebook::paintWindow(HDC dc) {
  using namespace classlib::paint;
  fill(dc, at_origin(size_), backgroundColor().asRGBLong());
  const unsigned flags = part_flags(*this);
  // The focus flag is held back from the page and the tabs, and is drawn as an inset mark on the
  // top tab instead.
  part(dc, pageRect(), ORX_PART_TAB_PAGE, flags & ~ORX_PART_FOCUSED);
  const uint32_t ink = text_colour(*this);
  for (const Page &page : pages_) {
    const IRectangle tab = tabRect(page.id);
    const bool top = page.id == top_;
    part(dc, tab, ORX_PART_TAB, (flags & ~ORX_PART_FOCUSED) | (top ? ORX_PART_CHECKED : 0));
    if (top && (flags & ORX_PART_FOCUSED))
      part(dc,
           IRectangle(IPoint(tab.minPoint().x() + 3, tab.minPoint().y() + 3),
                      IPoint(tab.maxPoint().x() - 3, tab.maxPoint().y() - 2)),
           ORX_PART_FOCUS, flags);
    draw_text(dc, tab, page.tabText, font(), ink, DT_CENTER | DT_VCENTER);
  }
}

// Each page event id leads to its own typed hook; other events are left for further handlers.
bool IPageHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == INotebook::pageRemoveEvent)
    return offer<IPageRemoveEvent>(event, [this](IPageRemoveEvent &e) { return remove(e); });
  if (event.eventId() != INotebook::pageSelectEvent)
    return false;
  return offer<IPageSelectEvent>(event, [this](IPageSelectEvent &e) { return select(e); });
}

bool IPageHandler::remove(IPageRemoveEvent &) { return false; }
