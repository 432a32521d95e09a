// The front end's listing: paged text with a page header, the source lines,
// diagnostics under the lines they belong to, the include-file table, the
// cross reference, class layouts and the message summary. Every operation does
// nothing unless listingActive is set; nothing in the evaluator sets it.
#pragma once

#include "driver/fe_file.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orx::fe {
class FeDecl;
struct FeXrefEntry;
} // namespace orx::fe

// A diagnostic line waiting for the next source line: COLUMN -1 writes TEXT as
// it stands, any other a marker line with TEXT as its prefix.
struct FePendingLine {
  std::string text;
  int32_t column = -1;
};

struct FeMessagePosition {
  uint32_t file = 0;
  uint32_t line = 0;
};

// One diagnostic number met, with the positions it was reported at.
struct FeMessageEntry {
  int number = 0;
  std::string text; // the catalog text with the literal inserts "%1", "%2", "%3"
  std::vector<FeMessagePosition> positions; // ascending file, then line; no duplicates
};

class FeListing : public FeFile {
public:
  FeListing() = default;
  // Flushes the pending lines, clears listingActive and closes the file.
  ~FeListing() override;
  // Paged: a page header follows the newline that fills a page.
  void write(const char *text, size_t length) override;

  uint32_t lineCount = 0;              // lines on the current page
  uint32_t section = 0;                // caption of the section being written; its headings repeat
  uint32_t recentFiles[3] = {0, 0, 0}; // the last three listed source lines, newest first
  uint32_t recentLines[3] = {0, 0, 0};
  std::vector<FePendingLine> pending;
  bool altMarker = false;               // source lines show "+" instead of "|"
  std::vector<FeMessageEntry> messages; // ascending number
  bool sourceHeadingWritten = false;
  // The page ended with a section: the next page header is written with the next text, so that
  // a listing that ends there, or a section that starts its own page, leaves no empty page.
  bool breakPending = false;

private:
  bool inHeader_ = false;
};

// What the listing reads besides its file.
struct FeListingSettings {
  bool listingRequested = false;
  bool listSource = false;     // source lines are listed
  uint8_t xrefLevel = 0;       // 0 off, 1 referenced names, 2 all names
  uint8_t xrefCommandLine = 0; // what the command line asked for
  uint8_t attrLevel = 0;       // 0 off, 1 on, 2 full
  uint32_t linesPerPage = 60;
  std::string listTitle;
  std::string listSubtitle;
  bool summaryList = false; // the summary lists the messages
  uint32_t pageNumber = 0;
  bool listingStarted = false;
  bool fullNames = false;      // set by the cross reference for the "full" levels
  std::time_t compileTime = 0; // 0: taken at the first page header
  // The file and line the preprocessor is reading (default: its current position).
  std::function<void(uint32_t &file, uint32_t &line)> readingPosition;
};
FeListingSettings &feListingSettings();

extern bool listingActive;
extern FeListing *listingFile;

inline constexpr size_t kListingPageWidth = 131;
inline constexpr size_t kListingTitleWidth = 89;

// One identifier of the cross reference, in a tree ordered by name.
struct FeListingIdent {
  struct Reference {
    uint32_t file = 0;
    uint32_t line = 0;
    uint8_t kind = 0;
  };
  // One data member of a class layout.
  struct Member {
    std::string name;
    std::string typeText; // "struct", "class" or "union" opens the nested class of the name
    std::string recordText;
    uint32_t offset = 0;
    int32_t sizeBits = 0; // negative: shown through caption 3113
    uint16_t position = 0; // of a bit field: its first bit
    uint8_t flags = 0;     // listed with 8 set and 1, 32 and 64 clear
    uint8_t flags2 = 0;    // listed with bit 0 clear
  };
  struct Layout {
    std::string text;      // the class key
    std::string qualifier; // the enclosing class; empty for none
    long number = 0;       // the size in bytes
    std::vector<std::pair<Member, uint32_t>> members; // with the offset kept for each
    std::vector<std::pair<std::string, const Layout *>> nested;
  };

  std::string name;
  std::string qualifier; // class or scope; empty for none
  bool hidden = false;
  bool referenced = false;
  bool typedefName = false;
  std::string value;                 // empty for none
  std::vector<Reference> references; // the first is the declaration
  const Layout *layout = nullptr;    // classes with a member list
  FeListingIdent *left = nullptr;
  FeListingIdent *right = nullptr;
};

// Page header and section headings; resets the page's line count.
void listingStart();
void listingNewPage();
// Lists one source line (LENGTH bytes of TEXT) of file FILEINDEX, then the
// pending lines.
void listingWriteSource(const char *text, size_t length, uint32_t fileIndex, uint32_t line);
// 1: FILE and LINE are among the last three listed lines; 2: it is the
// position being read now; 0: neither.
int listingPlaceMessage(uint32_t file, uint32_t line);
void listingAddPending(const char *text, int32_t column);
// PREFIX, COLUMN times "=", "^" and a newline.
void listingMarkerLine(const char *prefix, int32_t column);
void listingNoteMessage(int number, uint32_t file, uint32_t line);
void listingIncludeTable();
// The cross reference of TREE (a chain of left links, rebuilt in name order)
// and the class layouts.
void listingCrossReference(FeListingIdent *tree);
void listingLayouts(FeListingIdent *tree);
// Pending lines, then the message summary.
void listingSummary();

// The forms the diagnostics and the cross-reference entries call: thin calls onto the operations
// above, for listingFile.
int feListingMode(uint32_t fileIndex, uint32_t line);
void feListingWrite(const char *text);
// COLUMN -1: TEXT as a line; otherwise the marker line under COLUMN with caption 3023 as prefix
// (TEXT is not used then).
void feListingWriteAt(const char *text, int32_t column);
// The same, queued for the next source line.
void feListingWriteAtMode2(const char *text, int32_t column);
// The include-file table.
void feListingWriteFileSection();
// The cross reference of the front end's entries (feXrefListHead on).
void feListingWriteXref();
// The cross reference of the entries from NEWEST on, along their links: each entry is ended
// first, then listed by its name, scope texts and references.
void listingEntriesCrossReference(orx::fe::FeXrefEntry *newest);
// Finishes the entry of the type-name declaration DECL (QUIET nonzero: without texts); listing or
// not, a type name that goes keeps its texts. With the attribute request on, a class's entry
// keeps its layout too: the data members it has then, and its nested classes.
void listingTypeEntry(orx::fe::FeDecl *decl, uint8_t quiet);
