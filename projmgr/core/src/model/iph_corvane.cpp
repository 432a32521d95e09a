// The Corvane block of a solution: read, expanded and written back.
#include "iph_icons.hpp"

#include "iph_solution.hpp"
#include "iph_tool.hpp"

#include <iphtrace.hpp>
#include <orxwenv.h>

namespace {
constexpr const char *kCorvaneComponent = "IPHCorvaneConfig";

// The value of SECTION KEY, or empty (with TRACE'd TEXT) when the read fails.
IString guarded(IPHTrace &trace, IPHSolutionConfig &solution, const char *section, const char *key,
                const char *text) {
  // Each read has its own guard, so one missing key costs just that value and the following keys
  // are still read.
  try {
    return solution.read(section, key);
  } catch (const IException &) {
    trace.write(text);
    return IString();
  }
}
} // namespace

// Read errors are traced and leave empty values, so a solution without these sections still yields
// a usable object.
IPHCorvaneConfig::IPHCorvaneConfig(IPHSolutionConfig &solution) : solution_(solution) {
  IPHTrace trace("IPHCorvaneConfig::IPHCorvaneConfig(IPHSolutionConfig&)", 3, kCorvaneComponent);
  resourcePrefix_ = guarded(trace, solution, "CorvaneConfig::Logo", "resourcePrefix",
                            "Error reading Corvane Logo information from solution file.");
  helpPathAsRead_ = guarded(trace, solution, "CorvaneConfig::Help", "helpPath",
                            "Error reading Corvane help information from solution file.");
  // Both forms are kept. writeConfig saves the text as read, so a variable reference survives a
  // save instead of being frozen to this machine's value.
  helpPath_ = expandEnvVar(helpPathAsRead_);
  helpName_ = guarded(trace, solution, "CorvaneConfig::Help", "helpName",
                      "Error reading Corvane help name information from solution file.");
  ndxFiles_ = guarded(trace, solution, "CorvaneConfig::NDX", "ndxfiles",
                      "Error reading Corvane NDX information from solution file.");
  buildKenningOptionsDll_ =
      guarded(trace, solution, "CorvaneConfig::BuildKenning", "optionsDll",
              "Error reading Corvane Build Kenning information from solution file.");
}

// Replaces the first %NAME% pair and leaves later ones alone. In "%HELPDIR%\x.hlp" the signs are
// at 1 and 9, so the name is the 7 characters from 2 and "\x.hlp" follows the value.
IString IPHCorvaneConfig::expandEnvVar(IString value) {
  IPHTrace trace("IPHCorvaneConfig::expandEnvVar(IString)", 3, kCorvaneComponent);
  // IString positions start at 1, and 0 means not found. A text with no percent sign, or just one,
  // is returned unchanged.
  const unsigned a = value.indexOf('%');
  if (a == 0)
    return value;
  const unsigned b = value.indexOf('%', a + 1);
  if (b == 0)
    return value;
  const IString name = IString::upperCase(value.subString(a + 1, b - a - 1));
  const char *found = readenv(name.data(), "Plexhall");
  // An unset variable is replaced by nothing: "%HELPDIR%\x.hlp" becomes "\x.hlp".
  return value.subString(1, a - 1) + IString(found != nullptr ? found : "") +
         value.subString(b + 1);
}

// Sections and keys must stay the same as those the constructor reads, or a saved value is not
// found again.
std::ofstream &writeConfig(std::ofstream &out, const IPHCorvaneConfig &config) {
  iphWriteSection(out, "CorvaneConfig::Logo");
  iphWriteKey(out, "resourcePrefix", config.resourcePrefix());
  iphWriteSection(out, "CorvaneConfig::Help");
  iphWriteKey(out, "helpPath", config.helpPathAsRead());
  iphWriteKey(out, "helpName", config.helpName());
  iphWriteSection(out, "CorvaneConfig::NDX");
  iphWriteKey(out, "ndxfiles", config.ndxFiles());
  iphWriteSection(out, "CorvaneConfig::BuildKenning");
  iphWriteKey(out, "optionsDll", config.buildKenningOptionsDll());
  return out;
}
