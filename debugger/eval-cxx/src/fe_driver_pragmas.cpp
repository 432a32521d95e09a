// Pragma handlers of the driver. Each asks the pragma gate first; this
// program's gate answers false, so they act only where a host installs a gate
// that lets them through.
#include "driver/fe_driver.h"
#include "driver/fe_listing.h"

#include "fe/fe_diagnostics.h"

#include <cstring>

namespace {

constexpr size_t kTitleLimit = 256;

struct ListingState {
  int64_t size = 0;
  std::string title;
  std::string subtitle;
};

ListingState &listing() {
  static ListingState l;
  return l;
}

void writeListing(const char *line) {
  const FeDriverHooks &h = feDriverHooks();
  if (h.listingSink)
    h.listingSink(line);
}

} // namespace

void fePragmaInfo(FeDriver &) {
  // The info groups need the 9.126 info state; with the gate closed nothing is
  // read.
  if (!fePragmaGate())
    return;
}

void fePragmaIncludePath(FeDriver &, const char *text) {
  if (!fePragmaGate() || text == nullptr)
    return;
  // The text takes entry 0, the place of the source directory, and the array is rebuilt at once;
  // the next invalidation discards it again.
  feBuildIncludeArray(text);
}

void fePragmaListingSize(FeDriver &, int64_t value) {
  if (!fePragmaGate())
    return;
  if (value < 15 || value > 32767) {
    orx::fe::feReportAtToken(3238);
    return;
  }
  listing().size = value;
  feListingSettings().linesPerPage = static_cast<uint32_t>(value);
}

void fePragmaSkip(FeDriver &driver, int64_t value) {
  if (!fePragmaGate())
    return;
  if (value < 1 || value > 254) {
    orx::fe::feReportAtToken(3238);
    return;
  }
  if (driver.settings.listing)
    for (int64_t i = 0; i < value; ++i)
      writeListing("");
  if (listingActive && listingFile)
    for (int64_t i = 0; i < value; ++i)
      listingFile->writeText("\n");
}

void fePragmaTitle(FeDriver &, const char *text, bool subtitle) {
  if (!fePragmaGate() || text == nullptr)
    return;
  // strnlen stops at 256 bytes, so a longer title is cut and bytes past the limit are not read.
  std::string t(text, strnlen(text, kTitleLimit));
  (subtitle ? listing().subtitle : listing().title) = t;
  (subtitle ? feListingSettings().listSubtitle : feListingSettings().listTitle) = t;
}

void fePragmaPage(FeDriver &driver, int64_t value) {
  if (!fePragmaGate())
    return;
  if (value < 1 || value > 32767) {
    orx::fe::feReportAtToken(3238);
    return;
  }
  if (driver.settings.listing)
    for (int64_t i = 0; i < value; ++i)
      writeListing("\f");
  for (int64_t i = 0; i < value; ++i)
    listingNewPage();
}

void fePragmaLanglvl(FeDriver &driver, const char *word) {
  if (!fePragmaGate() || word == nullptr)
    return;
  if (std::strcmp(word, "compat") == 0)
    driver.settings.languageLevel = orx::fe::kFeLevelCompat;
  else if (std::strcmp(word, "ansi") == 0)
    driver.settings.languageLevel = orx::fe::kFeLevelAnsi;
  else if (std::strcmp(word, "extended") == 0)
    driver.settings.languageLevel = orx::fe::kFeLevelExtended;
  else
    orx::fe::feReportAtToken(3238, word);
  // Runs after an unknown word too; the level is then unchanged.
  feLanguageMacrosNow();
}
