// Icon categories of a solution.
#include "iph_icons.hpp"

#include "iph_solution.hpp"
#include "iph_tool.hpp"

#include <iphtrace.hpp>

#include <idll.hpp>

namespace {
constexpr const char *kIconsComponent = "IPHIcons";

// Uses a short-lived trace object so that a line can go out at another level than the calling
// method's own trace.
void traceIcons(int level, const char *scope, const IString &text) {
  IPHTrace(scope, level, kIconsComponent).write(text);
}
} // namespace

// The two values are read under separate guards, so an unreadable default icon does not lose the
// library name.
IPHIcons::IPHIcons(IPHSolutionConfig &solution) : solution_(solution) {
  IPHTrace trace("IPHIcons::IPHIcons(IPHSolutionConfig&)", 3, kIconsComponent);
  if (const IPHToolSet *set = solution.toolSet(); set != nullptr)
    actionCount_ = set->numberOfFileTools() + set->numberOfProjectTools();
  try {
    resourceDll_ = solution.read("IconsControl::Data", "resourceDLL");
  } catch (const IException &) {
    trace.write("Error reading Icons data from solution file.");
  }
  try {
    defaultIconId_ =
        static_cast<IPH_ULONG>(solution.read("IconsControl::Data", "defaultIcon").asUnsigned());
  } catch (const IException &) {
    trace.write("Error reading default icon data from solution file.");
  }
}

// resourceLibrary_ is left out because a unique_ptr cannot be copied. The copy loads the library
// itself at its first matchIcon.
IPHIcons::IPHIcons(const IPHIcons &other)
    : solution_(other.solution_), categories_(other.categories_), resourceDll_(other.resourceDll_),
      defaultIconId_(other.defaultIconId_), actionCount_(other.actionCount_) {}

IPHIcons::~IPHIcons() = default;

// Adds one category from a solution section. A section without a mask or with icon id 0 is traced
// and skipped.
void IPHIcons::load(const IString &section) {
  IPHTrace trace("IPHIcons::load(const IString&)", 3, kIconsComponent);
  IString mask;
  try {
    mask = solution_.read(section.data(), "mask");
  } catch (const IException &) {
    trace.write("Error reading type mask for icon :" + section);
  }
  if (mask.isEmpty()) {
    traceIcons(1, "IPHIcons::load(const IString&)", "Type mask is required for icon :" + section);
    return;
  }
  // A failed read leaves 0, so the check below handles a missing id and a zero id alike.
  unsigned long id = 0;
  try {
    id = solution_.read(section.data(), "id").asUnsigned();
  } catch (const IException &) {
    trace.write("Error reading icon id for icon :" + section);
  }
  if (id == 0) {
    traceIcons(1, "IPHIcons::load(const IString&)", "Icon id is required for icon :" + section);
    return;
  }
  // Drops the first seven characters of the section name: "1234567abc" leaves "abc". Categories
  // are appended, and matchIcon searches them in this order.
  categories_.emplace_back(&solution_, section.subString(8), mask, actionCount_, id);
}

// If the load throws, the library held before stays in place; otherwise it is released once the
// new one is loaded.
void IPHIcons::loadResourceDLL(const IString &name) {
  IPHTrace trace("IPHIcons::loadResourceDLL(const IString&)", 3, kIconsComponent);
  resourceLibrary_ = std::make_unique<IDynamicLinkLibrary>(name.data());
}

// The library is loaded at the first request, so an icon set that is never asked for an icon does
// not load it.
IPointerHandle IPHIcons::matchIcon(const IPHFile &file) {
  IPHTrace trace("IPHIcons::matchIcon(const IPHFile&)", 3, kIconsComponent);
  if (!resourceLibrary_)
    loadResourceDLL(resourceDll_);
  IPointerHandle icon;
  // The first matching category decides, so a narrow mask must come before a broader one to have
  // effect.
  for (const IPHIcon &category : categories_) {
    if (!category.matches(file))
      continue;
    icon = resourceLibrary_->loadIcon(category.iconId());
    break;
  }
  // An empty handle means that no category matched or that the matching icon did not load; both
  // fall back to the default icon.
  if (icon == IPointerHandle()) {
    trace.write("Using default Icon for the file.");
    icon = resourceLibrary_->loadIcon(defaultIconId_);
  }
  return icon;
}
