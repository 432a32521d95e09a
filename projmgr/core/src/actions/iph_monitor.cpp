// Monitored runs: an editor macro and a batch file that run a program in
// the project's shell document, started through the "Start Monitor" action.
#include "iph_tool.hpp"

#include "iph_action_environment.hpp"
#include "iph_file.hpp"
#include "iph_solution.hpp"

#include <iphexcpt.hpp>
#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <fstream>
#include <ostream>

namespace {
constexpr const char *kMonitorComponent = "IPHTool";
constexpr char Q = '"';
constexpr const char *QQ = "\"\"";

IString doubled(const IString &text) {
  std::string out;
  for (const char c : text.str()) {
    out += c;
    if (c == '"')
      out += '"';
  }
  return IString(out);
}

IString tmpFileName() {
  IPHTrace trace("tmpFileName()", 2, kMonitorComponent);
  const IString name = IPHFileSystem(1).givenName();
  if (name.isEmpty())
    ITHROW(IPHError(IPHMessageText(16412).data(), 0, IException::recoverable));
  return name;
}

// The batch file is named like the macro file with the extension "bat"; a
// dot in a directory name is no extension.
IString batchName(const IString &macro) {
  const std::string &name = macro.str();
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return macro + ".bat";
  return IString(name.substr(0, dot + 1) + "bat");
}

void writeMonitorHeader(std::ostream &macro, const IPHProject::Ptr &project) {
  const IString n = IPHMessageText(56, doubled(project->name()).data());
  const IString p = project->projectFile();
  macro << "/* */\n"
        << Q << "godoc find " << n << Q << "\n"
        << Q << "extract doclist into doclist" << Q << "\n"
        << "name = ''\n"
        << "if words(doclist) > 0 then\n"
        << "    " << Q << "extract name into name" << Q << "\n"
        << "if name \\= " << Q << n << Q << " then do\n"
        << "    " << Q << "godoc noact name " << n << Q << "\n"
        << "    " << Q << "doctype shl" << Q << "\n"
        << "    " << Q << "set toolbar." << IPHMessageText(60) << " BITMAP ORXWBMP1_22 HELP " << QQ
        << IPHMessageText(59) << QQ << " start " << kIphProjectManagerProgram << " " << QQ << p << QQ
        << Q << "\n"
        << "    " << Q << "macro shl.tsm" << Q << "\n"
        << "    " << Q << "project " << p << Q << "\n"
        << "    " << Q << "godoc find " << n << Q << "\n"
        << "end\n";
}

void setupMonitor(std::ostream &macro, std::ostream &batch, IPHProject::Ptr &project,
                  const IString &drive, const IString &rest, const char *indent) {
  IPHTrace trace("setupMonitor(ostream&,ostream&,IPHProject::Ptr&,const IString&,const "
                 "IString&,const char*)",
                 2, kMonitorComponent);
  IString d1 = drive;
  if (d1.length() > 0 && d1[d1.length()] == ':')
    d1 = d1.subString(1, d1.length() - 1);
  macro << indent << Q << "cmd e " << drive << Q << "\n"
        << indent << Q << "cmd e cd " << rest << Q << "\n"
        << indent << Q << "drive " << d1 << Q << "\n"
        << indent << Q << "directory " << rest << Q << "\n";

  IString block;
  GetEnviroment(project, block, "unused");
  const std::string &all = block.str();
  for (const IString &variable : project->environment()) {
    const unsigned eq = variable.indexOf('=');
    if (eq == 0)
      continue;
    const IString key = IString::upperCase(variable.subString(1, eq));
    for (size_t at = 0; at < all.size();) {
      const size_t end = all.find('\0', at);
      const IString entry(all.substr(at, end - at));
      if (IString::upperCase(entry.subString(1, key.length())) == key) {
        batch << "SET " << entry << "\n";
        break;
      }
      at = end == std::string::npos ? all.size() : end + 1;
    }
  }
  batch << "SET IPH.PROJECT=" << project->projectFile() << "\n"
        << "SET IPH.MONITORED=YES\n";
}

void startMonitor(const IString &macro, const IPHProject::Ptr &project) {
  IPHTrace trace("startMonitor(const IString&,const IPHProject::Ptr&)", 2, kMonitorComponent);
  IPHSolutionConfig &solution = *project->solution();
  IPHTool *tool = solution.toolSet()->find("Start Monitor");
  if (tool == nullptr)
    return;
  if (tool->isMonitored()) {
    // It would start itself through a new macro, without end.
    trace.write("The action Start Monitor is monitored itself; nothing started.");
    return;
  }
  const IPHFile file(macro, solution);
  if (tool->toolType() == IPHTool::fileTool)
    static_cast<IPHFileTool *>(tool)->run(project, file, project->defaultDir());
  else
    static_cast<IPHProjectTool *>(tool)->run(project, project->defaultDir());
}

struct MonitorFiles {
  IString macroName, batchName;
  std::ofstream macro, batch;

  MonitorFiles()
      : macroName(IPHFileSystem::fullName(tmpFileName())), batchName(::batchName(macroName)) {
    macro.open(macroName.data(), std::ios::out | std::ios::trunc);
    batch.open(batchName.data(), std::ios::out | std::ios::trunc);
  }
  // Throws when a file could not be written; else closes both.
  void close() {
    closeWritten(macro, macroName);
    closeWritten(batch, batchName);
  }

private:
  static void closeWritten(std::ofstream &stream, const IString &name) {
    if (stream)
      stream.close(); // flushes: a full disk shows here
    if (!stream)
      ITHROW(IPHWriteError(IPHMessageText(16403, name.data()).data(), 0, IException::recoverable));
  }
};

IString firstTwo(const IString &directory) {
  return directory.length() >= 2 ? directory.subString(1, 2) : directory;
}
IString fromThird(const IString &directory) {
  return directory.length() >= 3 ? directory.subString(3) : IString();
}
} // namespace

void runMonitoredTool(const IString &title, const IString &program, const IString &parameters,
                      const IString &directory, IPHProject::Ptr project,
                      const IString &responseFile) {
  IPHTrace trace("runMonitoredTool(const IString&,const IString&,const IString&,const "
                 "IString&,IPHProject::Ptr,const IString&)",
                 2, kMonitorComponent);
  MonitorFiles files;
  writeMonitorHeader(files.macro, project);
  setupMonitor(files.macro, files.batch, project, firstTwo(directory), fromThird(directory), "");
  files.batch << "SET IPH.ACTION=" << title << "\n";
  files.macro << Q << "cmd e " << files.batchName << Q << "\n"
              << Q << "cmd e del " << files.batchName << Q << "\n"
              << Q << "cmd e " << QQ << doubled(program) << QQ << " " << doubled(parameters) << Q
              << "\n"
              << Q << "cmd e start " << kIphProjectManagerProgram << " " << QQ
              << project->projectFile() << QQ
              << " /CM REFRESH" << Q << "\n";
  if (!responseFile.isEmpty())
    files.macro << Q << "cmd e del " << responseFile << Q << "\n";
  files.macro << Q << "cmd e del " << files.macroName << Q << "\n";
  files.close();
  startMonitor(files.macroName, project);
}

void openMonitor(const IString &directory, IPHProject::Ptr project) {
  IPHTrace trace("openMonitor(const IString&,IPHProject::Ptr)", 2, kMonitorComponent);
  MonitorFiles files;
  writeMonitorHeader(files.macro, project);
  setupMonitor(files.macro, files.batch, project, firstTwo(directory), fromThird(directory),
               "    ");
  files.macro << Q << "cmd e " << files.batchName << Q << "\n"
              << Q << "cmd e del " << files.batchName << Q << "\n"
              << "address cmd\n"
              << Q << "del " << files.macroName << Q << "\n";
  files.close();
  startMonitor(files.macroName, project);
}
