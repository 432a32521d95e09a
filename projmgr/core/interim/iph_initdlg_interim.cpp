/*
 * Traces the dialog's life without drawing anything; close() ends in "delete this", so the object
 * must come from new and no pointer to it may be used afterwards.
 */
#include "iph_initdlg.hpp"

#include <iphtrace.hpp>
#include <istring.hpp>

IString IphSolutionFile("drpli.slx");

IPHInitialDialog::IPHInitialDialog() {
  IPHTrace("IPHInitialDialog::IPHInitialDialog()", 1, "IPHInitialDialog").write("made");
}

IPHInitialDialog::~IPHInitialDialog() = default;

void IPHInitialDialog::setFocus() {}

void IPHInitialDialog::show() {
  IPHTrace("IPHInitialDialog::show()", 1, "IPHInitialDialog").write("shown");
}

void IPHInitialDialog::close() {
  IPHTrace("IPHInitialDialog::close()", 1, "IPHInitialDialog").write("closed");
  delete this;
}
