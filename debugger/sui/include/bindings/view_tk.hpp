// ViewTK: what the program views and their source text controls ask the
// toolkit about a view of a part, and the conduit through which a control
// reads its lines. Every request follows the one convention of the thread
// binding, except that a request refused while another is outstanding
// answers false without a beep.
#pragma once

#include <cstdint>
#include <string>

class SessionServices;

// One source file of one view of a part.
struct ViewKey {
  uint16_t partId = 0;
  uint32_t fileIndex = 0;
  uint16_t viewNumber = 0;
};

class ViewTK {
public:
  static constexpr uint16_t textToken = 6, infoToken = 7, searchToken = 29, fileNameToken = 39;
  // Lines fetched on each side of the lines asked for.
  static constexpr uint32_t margin = 50;

  explicit ViewTK(SessionServices &services) : services_(&services) {}
  // Closes the conduit when one was opened.
  ~ViewTK();
  ViewTK(const ViewTK &) = delete;
  ViewTK &operator=(const ViewTK &) = delete;

  // Set while a line fetch waits, for the whole program.
  static bool lineFetchInProgress();

  // ---- Views and their source files ----
  bool isVerified(const ViewKey &key);
  // Has the engine, then this machine, look for the source file, each once.
  bool verifyView(const ViewKey &key);
  bool canChangeText(const ViewKey &key);
  // The attribute byte of the source file; 0 when the toolkit has none.
  uint8_t viewAttributes(const ViewKey &key);
  bool isViewValid(uint16_t partId, uint16_t viewNumber);
  struct FileNames {
    std::string fileName, pathName;
  };
  FileNames fileName(const ViewKey &key);
  uint16_t sourceFileIndices(uint16_t partId, uint16_t viewNumber);
  uint8_t prefixLength(const ViewKey &key);
  uint32_t recordLength(const ViewKey &key);
  uint32_t lineCount(const ViewKey &key);
  bool isLocalFile(const ViewKey &key);
  // True when the engine took the name.
  bool setFileName(const ViewKey &key, const std::string &name);

  // ---- The conduit of one source text control ----
  // The lines a control's view has: its first and last line.
  struct Bounds {
    uint32_t first = 1, last = 0;
  };
  uint16_t conduitOf(const ViewKey &key);
  uint16_t conduit() const { return conduit_; }
  void heldRange(const ViewKey &key, uint32_t &first, uint32_t &last);
  bool holdsLines(const ViewKey &key, uint32_t first, uint32_t last);
  // READY: the program view's ready flag, clear while the fetch waits (or
  // null).
  bool ensureLinesHeld(const ViewKey &key, Bounds bounds, uint32_t first, uint32_t last,
                       int *ready = nullptr);
  bool fetchLines(const ViewKey &key, Bounds bounds, uint32_t first, uint32_t last,
                  int *ready = nullptr);
  // Line LINE with its attribute byte; false (outputs kept) when it cannot
  // be had.
  bool line(const ViewKey &key, Bounds bounds, uint32_t line, uint8_t &attribute, std::string &text,
            int *ready = nullptr);
  // The search of a find: from the cursor line (and the column after the
  // selection's start when the selection is on that line), with the view's
  // last line and the visible rows for the refill around a hit.
  struct Search {
    uint32_t cursorLine = 1;
    int32_t selectionLine = -1; // -1: no selection
    uint32_t selectionStart = 0;
    uint32_t prefixLength = 0;
    uint32_t lastLine = 0;
    uint32_t firstVisible = 1, lastVisible = 1;
    std::string text;
    bool matchCase = false;
  };
  // False (FOUNDLINE and FOUNDCOLUMN kept) while a request is outstanding.
  bool search(const ViewKey &key, const Search &request, uint32_t &foundLine,
              uint32_t &foundColumn);

private:
  int16_t handle() const;
  bool refused() const;
  SessionServices *services_;
  uint16_t conduit_ = 0;
};
