// The environment block and working directory of an action's program, and
// the build side's command runner.
#include "iph_action_environment.hpp"

#include <iphlist.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <windows.h>

#include <string>

namespace {
// Bounds the passes, so a value whose text brings its own reference back, such as A holding "%A%",
// cannot keep the loop going.
constexpr int kMaxExpansions = 5;
constexpr int kNoSuchDrive = 15; // the system's "drive not found"

// The value of the entry at POSITION (1-based) of BLOCK: after its "=" up to its NUL.
IString entryValue(const IString &block, unsigned long position) {
  const std::string &text = block.str();
  const size_t start = position - 1;
  const size_t end = text.find('\0', start);
  const std::string entry = text.substr(start, end - start);
  // The search starts at the second character, so a leading "=" belongs to the name: "=C:=C:\src"
  // gives "C:\src".
  const size_t eq = entry.find('=', 1);
  return eq == std::string::npos ? IString() : IString(entry.substr(eq + 1));
}

// Replaces the entry at POSITION (1-based) of BLOCK by ENTRY.
void replaceEntry(IString &block, unsigned long position, const IString &entry) {
  std::string text = block.str();
  const size_t start = position - 1;
  const size_t end = text.find('\0', start);
  // The entry's NUL stays in place. A new length shifts all later entries, so positions found
  // before this call no longer hold for them.
  text.replace(start, end - start, entry.str());
  block = IString(std::move(text));
}

// Sets NAME=VALUE in BLOCK: in place of an entry of that name, else appended.
void setEntry(IString &block, const IString &name, const IString &value) {
  const IString entry = name + "=" + value;
  // The "=" is part of what is searched for, so PATH does not hit the entry of PATHEXT.
  if (const unsigned long at = MyString(block).varIndexOf(name + "="); at != 0)
    replaceEntry(block, at, entry);
  else
    UtilAddEnvironVar(block, entry);
}

// Replaces %NAME% by the value in BLOCK, ignoring the name's case. With PATH=c:\bin in the block,
// "%path%;c:\tools" becomes "c:\bin;c:\tools". A lone "%" or an unknown name ends the work and
// leaves the rest of the text as it is.
IString expanded(IString value, const IString &block) {
  std::string text = value.str();
  size_t from = 0;
  for (int pass = 0; pass < kMaxExpansions; ++pass) {
    const size_t open = text.find('%', from);
    if (open == std::string::npos)
      break;
    const size_t close = text.find('%', open + 1);
    if (close == std::string::npos)
      break;
    const std::string reference = text.substr(open, close - open + 1);
    const IString name = IString::upperCase(IString(text.substr(open + 1, close - open - 1)));
    const unsigned long at = MyString(block).varIndexOf(name + "=");
    if (at == 0)
      break;
    const std::string replacement = entryValue(block, at).str();
    // Every occurrence of the same reference goes in one pass. The search resumes behind the
    // inserted text, so a value that contains the reference itself does not loop here.
    for (size_t hit = text.find(reference); hit != std::string::npos;
         hit = text.find(reference, hit + replacement.size()))
      text.replace(hit, reference.size(), replacement);
    // The next pass starts at the inserted text, not behind it, so references inside the value are
    // expanded too.
    from = open;
  }
  return IString(std::move(text));
}
} // namespace

// The result counts from 1 and 0 means not found. In "A=1", NUL, "PATH=x", the first entry takes 3
// characters and its NUL, so "PATH=" is found at 1 + 4 = 5. An empty entry ends the block.
unsigned long MyString::varIndexOf(const IString &prefix) const {
  const std::string &text = str();
  const IString wanted = IString::upperCase(prefix);
  unsigned long position = 1;
  size_t at = 0;
  while (at < text.size() && text[at] != '\0') {
    const size_t end = text.find('\0', at);
    const std::string entry = text.substr(at, end - at);
    if (entry.size() >= wanted.length() &&
        IString::upperCase(IString(entry.substr(0, wanted.length()))) == wanted)
      return position;
    position += static_cast<unsigned long>(entry.size() + 1);
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return 0;
}

void GetEnviroment(IPHProject::Ptr project, IString &block, const IString &action) {
  IString built = IPHProject::origEnvTable();
  // Each variable is expanded against the block built so far, so it sees the ones before it and
  // its own former value: PATH=%PATH%;c:\x extends the inherited path.
  for (const IString &variable : project->environment()) {
    const unsigned eq = variable.indexOf('=');
    if (eq == 0)
      continue;
    const IString name = IString::upperCase(variable.subString(1, eq - 1));
    setEntry(built, name, expanded(variable.subString(eq + 1), built));
  }
  // Set after the project's variables, so a variable of the same name cannot replace these two.
  setEntry(built, "IPH.PROJECT", project->projectFile());
  setEntry(built, "IPH.ACTION", action);
  UtilSetCurrentDir(built);
  // The block ends with one NUL after the last entry's own.
  std::string text = built.str();
  // All trailing NULs go first, so the block ends in exactly two however many were there before.
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  text.append(2, '\0');
  block = IString(std::move(text));
}

int ChangeDir(const IString &directory) {
  IPHTrace trace("ChangeDir(const IString&)", 3, "IPHTool");
  // A path that starts with two backslashes names a network share, which is refused here with 1
  // before any change is tried.
  if (directory.length() >= 2 && directory[1] == '\\' && directory[2] == '\\')
    return 1;
  if (directory.length() > 1 && directory[2] == ':') {
    // Maps the letter to 1 to 26: "D:" gives 100 - 96 = 4, which is bit 3 of the drive mask. Other
    // characters before the colon skip the drive test and are left to the system call.
    const int drive = std::tolower(static_cast<unsigned char>(directory[1])) - 96;
    if (drive >= 1 && drive <= 26 && (GetLogicalDrives() & (1u << (drive - 1))) == 0) {
      // The action would run elsewhere: refuse and stay where we are.
      trace.write("ChangeDir: newDir = " + directory + ", can't _chdrive: " + IString(drive) +
                  ", rc = " + IString(kNoSuchDrive));
      return kNoSuchDrive;
    }
  }
  if (SetCurrentDirectoryA(directory.data()))
    return 0;
  const int rc = static_cast<int>(GetLastError());
  trace.write("ChangeDir: newDir = " + directory + ", can't cdir, rc = " + IString(rc));
  // Zero means success to the caller, so a failure without an error code is reported as 1.
  return rc != 0 ? rc : 1;
}

CurrentDir::CurrentDir() : IPHFileSystem(".", 1) {}

CurrentDir::~CurrentDir() {
  // An exception that left a destructor would end the program, so it stops here.
  try {
    changeDirectory();
  } catch (...) {
    // Nothing better to do in a guard.
  }
}

namespace {

// COMMAND split at its first blank into the program and its parameters; false when it holds no
// word.
bool splitCommand(const IString &command, IString &program, IString &parameters) {
  const std::string text = command.str();
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return false;
  const size_t end = text.find(' ', first);
  // Without a blank after the word, END is npos and the whole rest is the program.
  program = IString(text.substr(first, end == std::string::npos ? end : end - first));
  // The parameters keep their leading blank: "make -f x" gives "make" and " -f x".
  parameters = IString(end == std::string::npos ? std::string() : text.substr(end));
  return true;
}

} // namespace

extern "C" int IphSystem(const IString &project, const IString &command, IPH_BOOLEAN noWait,
                         const char *directory) {
  IPHTrace trace("IphSystem(const IString&,const IString&,IPH_BOOLEAN)", 2, "");
  IPHProject::Ptr open = IPHProject::find(project);
  IString block;
  GetEnviroment(open, block, "IphSystem");
  IString program, parameters;
  if (!splitCommand(command, program, parameters))
    return 87;
  IPH_ULONG exitCode = 0;
  // With NOWAIT set no place for an exit code is passed; otherwise the code goes to the local
  // variable. What is returned is the result of IphStartProgram() itself.
  const IPH_ULONG rc = IphStartProgram(IString(), program, parameters, 5, block, 0, 1,
                                       noWait != 0 ? nullptr : &exitCode, 1, 0, 0, directory);
  return static_cast<int>(rc);
}

extern "C" int IphSystemInGroup(const IString &project, const IString &command,
                                const char *directory) {
  IPHTrace trace("IphSystemInGroup(const IString&,const IString&,const char*)", 2, "");
  IPHProject::Ptr open = IPHProject::find(project);
  IString block;
  // The same action name as in IphSystem(), so a program sees the same IPH.ACTION whichever of the
  // two started it.
  GetEnviroment(open, block, "IphSystem");
  IString program, parameters;
  if (!splitCommand(command, program, parameters))
    return 87;
  IPH_ULONG exitCode = 0;
  return static_cast<int>(IphRunProgramInGroup(program, parameters, block, &exitCode, directory));
}
