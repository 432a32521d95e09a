// An action's options library for one call, and the action record it sees.
#include "iph_options_dll.hpp"

#include "iph_tool.hpp"

#include <iphplat.hpp>
#include <iphtrace.hpp>
#include <iwindow.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr const char *kOptionsDllComponent = "IPHOptionsDll";
constexpr size_t entryNameLimit = 255;

char *lines(const IString &list) {
  std::string text = list.str();
  for (char &c : text)
    if (c == ';')
      c = '\n';
  return strdup(text.c_str());
}

} // namespace

std::string IPHOptionsDll::entryName(const char *format, const IString &entryPoint) {
  std::string name = format;
  name.replace(name.find("%s"), 2, entryPoint.str());
  for (char &c : name)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.size() > entryNameLimit)
    throw IAccessError("entry point name too long");
  return name;
}

namespace {

// A block handed to a library; freed as the library left it.
struct Buf {
  IPH_ULONG size = 0;
  IPH_PVOID data = nullptr;
  explicit Buf(const IString &block) : size(block.length()) {
    if (size != 0) {
      data = std::malloc(size);
      if (data == nullptr)
        throw IOutOfMemory("no memory for the option block");
      std::memcpy(data, block.data(), size);
    }
  }
  ~Buf() { std::free(data); }
  Buf(const Buf &) = delete;
  Buf &operator=(const Buf &) = delete;
};

IPHProject::ToolScope scopeOf(const IPHTool &action) {
  return action.type() == IPHTool::fileTool ? IPHProject::fileScope : IPHProject::projectScope;
}

// The stored block; empty when there is none.
IString storedBlock(const IPHProject &project, const IPHTool &action) {
  IString block;
  try {
    project.getOptions(action.name(), scopeOf(action), block);
  } catch (const IException &) {
    block = IString();
  }
  return block;
}
} // namespace

IPHOptionsDll::Error::~Error() = default;
const char *IPHOptionsDll::Error::name() const { return "IPHOptionsDll::Error"; }

IPHActionRecord::IPHActionRecord(const IPHTool &action) {
  const bool file = action.type() == IPHTool::fileTool;
  record_.pszName = const_cast<char *>(action.name().data());
  record_.pszProgram = const_cast<char *>(action.program().data());
  record_.pszOptionsDll = const_cast<char *>(action.optionsDll().data());
  record_.pszEntryPoint = const_cast<char *>(action.entryPoint().data());
  record_.pszHelpCmd = const_cast<char *>(action.helpCmd().data());
  record_.pszHelpTopic = const_cast<char *>(action.topic().data());
  const auto *fileAction = file ? static_cast<const IPHFileTool *>(&action) : nullptr;
  record_.pszSrcTypes = lines(file ? fileAction->sourceTypes() : IString());
  record_.pszTgtTypes = lines(file ? fileAction->targetTypes() : IString());
  record_.bScope = file ? 2 : 1;
  const unsigned mode = action.runMode();
  record_.bRunMode = mode == 0 ? 3 : mode == 1 ? 1 : mode == 2 ? 2 : 255;
  record_.chAccelerator = action.accelerator();
  for (IPH_PSZ *reserved : {&record_.pszReserved1, &record_.pszReserved2, &record_.pszReserved3,
                            &record_.pszReserved4, &record_.pszReserved5, &record_.pszReserved6})
    *reserved = static_cast<IPH_PSZ>(std::calloc(1, 1));
  record_.usReserved = 50;
}

IPHActionRecord::~IPHActionRecord() {
  for (IPH_PSZ field :
       {record_.pszSrcTypes, record_.pszTgtTypes, record_.pszReserved1, record_.pszReserved2,
        record_.pszReserved3, record_.pszReserved4, record_.pszReserved5, record_.pszReserved6})
    std::free(field);
}

extern "C" IPH_PVOID my_realloc(IPH_PVOID block, IPH_ULONG size) {
  return std::realloc(block, size);
}

IPHOptionsDll::IPHOptionsDll(const IString &library, const IString &entryPoint)
    : library_(library), entryPoint_(entryPoint),
      module_(std::make_unique<IDynamicLinkLibrary>(library.data())) {}

IPHOptionsDll::~IPHOptionsDll() = default;

void IPHOptionsDll::showDialog(IWindow *parent, const IPHTool &action, IPHProject::Ptr project) {
  IPHTrace trace("IPHOptionsDll::showDialog(IWindow*,const IPHTool&,IPHProject::Ptr)", 3,
                 kOptionsDllComponent);
  auto *entry = reinterpret_cast<IPH_OPTIONS_ENTRY *>(
      module_->procAddress(entryName("IPHQUERY%sOPTIONS", entryPoint_).c_str()));
  const bool file = action.type() == IPHTool::fileTool;
  std::string title = IDynamicLinkLibrary(resourceFileName()).loadString(file ? 43 : 42).str();
  // The title as a window title shows it: without the menu's mnemonic mark.
  std::string shown = action.title().str();
  shown.erase(std::remove(shown.begin(), shown.end(), '&'), shown.end());
  for (size_t at = title.find("%1"); at != std::string::npos;
       at = title.find("%1", at + shown.size()))
    title.replace(at, 2, shown);
  IPHActionRecord record(action);
  Buf buf(storedBlock(*project, action));
  IString projectFile = project->projectFile();
  const IPH_ULONG rc = entry(parent != nullptr ? parent->handle() : nullptr, module_->handle(),
                             const_cast<char *>(projectFile.data()), title.data(), record.get(),
                             buf.size == 0 ? 1 : 0, &buf.size, &buf.data, my_realloc, file ? 1 : 0);
  if (rc == 0)
    project->setOptions(action.name(), scopeOf(action),
                        IString(static_cast<const char *>(buf.data), buf.size));
}

IString IPHOptionsDll::getCmdLineOptions(const IPHTool &action, IPHProject::Ptr project,
                                         LIST_OF_SOURCE *sources) {
  IPHTrace trace("IPHOptionsDll::getCmdLineOptions(const IPHTool&,IPHProject::Ptr,LIST_OF_"
                 "SOURCE*)",
                 3, kOptionsDllComponent);
  auto *entry = reinterpret_cast<IPH_TARGET_ENTRY *>(
      module_->procAddress(entryName("IPHQUERY%sTARGET", entryPoint_).c_str()));
  Buf buf(storedBlock(*project, action));
  auto *cmdLine = static_cast<IPH_PSZ>(std::calloc(1, 1));
  auto *searchPath = static_cast<IPH_PSZ>(std::calloc(1, 1));
  LIST_OF_TARGET *targets = nullptr;
  LIST_OF_DEPEND *depends = nullptr;
  IPH_PVOID instance = nullptr;
  IPHActionRecord record(action);
  IString projectFile = project->projectFile(), projectName = project->name();
  const IPH_ULONG rc =
      entry(&instance, nullptr, module_->handle(), const_cast<char *>(projectFile.data()),
            const_cast<char *>(projectName.data()), record.get(), buf.size, buf.data, 1, &cmdLine,
            1, &searchPath, sources, &targets, &depends, my_realloc, nullptr, 1);
  if (instance != nullptr) {
    std::string name = "PLH" + entryPoint_.str() + "TERMINATE";
    try {
      name = entryName("PLH%sTERMINATE", entryPoint_);
      auto *terminate = reinterpret_cast<IPH_TERMINATE_ENTRY *>(module_->procAddress(name.c_str()));
      terminate(instance, 0, nullptr, module_->handle(), const_cast<char *>(projectFile.data()),
                record.get());
    } catch (const IException &e) {
      trace.write("Error getting entry point=" + IString(name.c_str()));
      trace.write(e.text() != nullptr ? e.text() : "");
    }
  }
  const IString text(cmdLine != nullptr ? cmdLine : "");
  std::free(cmdLine);
  std::free(searchPath);
  if (rc != 0) {
    trace.write("Non-zero return code from options DLL.  Aborting. rc = " +
                IString(std::to_string(rc).c_str()));
    throw Error("options library failed", rc);
  }
  return text;
}
