// MonitorTK: the binding through which the data windows ask the toolkit
// about monitors. Queries read the toolkit's cache; requests queue one
// toolkit command and wait for the engine's reply. It keeps no monitor
// state; every holder makes its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tk_tree_node;
class IWindow;
class SessionServices;

// The engine's monitor types and the change bits of a changed monitor.
enum MonitorType : uint8_t {
  MONTYPE_PROGRAM = 0,
  MONTYPE_VIEW = 1,
  MONTYPE_POPUP = 2,
  MONTYPE_LOCALS = 3,
};
enum MonitorChangeBits : uint16_t {
  MONCHG_DELETED = 0x0001,
  MONCHG_NAMES = 0x0080,
  MONCHG_ENABLEMENT = 0x0200,
  MONCHG_TREE = 0x0400,
  MONCHG_VALUES = 0x0800,
  MONCHG_NEW = 0x4000,
};

// It asks the session services it is made with.
class MonitorTK {
public:
  explicit MonitorTK(SessionServices &services) : services_(services) {}

  // The request codes, each also the toolkit token of its request.
  static constexpr uint16_t openToken = 10, closeToken = 11, setValueToken = 12, enableToken = 13,
                            derefToken = 18, openLocalsToken = 37, closeLocalsToken = 38,
                            fetchToken = 42, dropToken = 43, representationToken = 44;
  // The engine's answer when an expression's context must be chosen.
  static constexpr uint16_t ambiguousCode = 273;

  // A program location as the open request packs it.
  struct Location {
    uint16_t partId = 0;
    uint32_t line = 0;
    uint16_t view = 0;
    uint32_t column = 0;
  };
  struct OpenRequest {
    std::string expression;
    uint32_t thread = 0;
    Location location;
    uint32_t contextEntry = 0;
    uint8_t type = MONTYPE_PROGRAM;
    // Receives the engine's message text; none shows nothing.
    IWindow *owner = nullptr;
    // 1 when a saved monitor is opened again by its names.
    uint8_t byNames = 0;
    std::string moduleName, partName, fileName;
  };
  struct Context {
    uint32_t thread = 0;
    Location location;
    uint32_t contextEntry = 0;
  };
  struct RepresentationInfo {
    std::vector<uint32_t> allowed;
    std::string typeName;
    uint32_t current = 0;
  };

  // ---- Requests ----
  // 1 when a monitor was opened (its window has it by then), else 0.
  int openMonitor(const OpenRequest &request);
  // The wait's answer; a failing engine code is handed back, not reported.
  uint16_t closeMonitor(uint16_t monitorId);
  uint16_t openLocals(uint32_t threadId);
  uint16_t closeLocals(uint32_t threadId);
  bool dereference(uint16_t monitorId, const tk_tree_node *node);
  uint16_t setEnabled(uint16_t monitorId, bool enabled);
  // Shows NODE in REPRESENTATION, sent as its 1-based place in ALLOWED; a
  // representation the node does not allow is fatal and sends nothing.
  void setNodeRepresentation(uint16_t monitorId, const tk_tree_node *node,
                             const std::vector<uint32_t> &allowed, uint32_t representation);
  // 1 when the engine took the text, else 0.
  int setValue(uint16_t monitorId, const tk_tree_node *node, uint16_t representation,
               const std::string &text);
  // Adds or drops a range of an aggregate's items; the caller then reads
  // them from the cache.
  void fetchItems(uint16_t monitorId, uint32_t nodeId, uint32_t first, uint32_t second);
  void dropItems(uint16_t monitorId, uint32_t nodeId, uint32_t first, uint32_t second);

  // ---- Queries ----
  // The changed monitor after AFTERID (0: the first); NEXT 0 after the last.
  void nextChanged(uint16_t afterId, uint16_t &next, uint16_t &flags);
  uint8_t monitorType(uint16_t monitorId);
  std::string representationName(uint32_t index);
  bool isEnabled(uint16_t monitorId);
  Context context(uint16_t monitorId);
  std::string expression(uint16_t monitorId);
  std::string moduleName(uint16_t monitorId);
  std::string partName(uint16_t monitorId);
  std::string fileName(uint16_t monitorId);
  std::string value(const tk_tree_node *node);
  std::string valueAndRepresentation(const tk_tree_node *node, uint32_t &representation);
  std::string nodeName(const tk_tree_node *node);
  uint8_t nodeKind(const tk_tree_node *node);
  uint32_t nodeId(const tk_tree_node *node);
  tk_tree_node *root(uint16_t monitorId);
  RepresentationInfo representationInfo(uint16_t monitorId, const tk_tree_node *node);
  uint32_t itemCount(const tk_tree_node *node);
  int32_t childCount(const tk_tree_node *node);
  tk_tree_node *nthItem(const tk_tree_node *node, uint16_t item);
  tk_tree_node *nthChild(const tk_tree_node *node, uint16_t n);

private:
  // Sends the open once; RESOLVE lets an ambiguous answer ask the user.
  int open(const OpenRequest &request);
  int resolveAndOpen(const OpenRequest &request);
  // After a fetch or drop: the walk makes the toolkit take the reply in.
  void takeInChanges(uint16_t monitorId);

  SessionServices &services_;
};

// The candidates of an ambiguous context, shown over OWNER in a dialog made
// with SERVICES: 16010 with CHOSEN set, or 2 when the user cancelled.
struct AmbiguousChoice {
  std::string entryName;
  uint32_t entryId = 0;
};
unsigned long chooseAmbiguousContext(SessionServices &services, IWindow *owner,
                                     const std::vector<AmbiguousChoice> &choices, uint32_t &chosen);
// The engine's candidate contexts of a location (asked through SERVICES),
// named by their entries (the part's entries loaded first) and shown over
// OWNER; answers as chooseAmbiguousContext does.
unsigned long chooseContextAt(SessionServices &services, IWindow *owner, uint16_t partId,
                              uint32_t line, uint16_t view, uint32_t column, uint32_t &chosen);
