#include "phprep.hpp"

#include <iapp.hpp>
#include <iexcept.hpp>
#include <iphplat.hpp>
#include <iphsem.hpp>
#include <iphtrace.hpp>
#include <phobjw.hpp>

#include <clocale>

int main(int argc, char **argv) {
  IPHTrace trace("main(int,char**)", 2, "");
  std::setlocale(LC_ALL, "");
  try {
    trace.traceExceptions();
    IApplication::current().setArgs(argc, argv);
    IApplication::current().setUserResourceLibrary(resourceFileName());
  } catch (...) {
    IPHTrace("main(int,char**)", 1, "IPH3Main")
        .write("Initialisation of the user interface of the class library failed.");
    return 1;
  }
  const int result = phprep(argc, argv);
  if (result == 0) {
    IApplication::current().run();
    phprepReleaseRequestArea();
    delete phprepState().objectWindow;
  }
  delete phprepState().activeRecord;
  delete phprepState().launchLock;
  // The exit status is phprep's result (255 for -1), but a shell's: 0 for a help request and
  // 2 for a refused command line.
  return phprepState().commandLineStatus.value_or(result);
}
