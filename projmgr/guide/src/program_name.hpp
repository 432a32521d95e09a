// The program name the guide proposes for a kind of project and a project name.
#pragma once

#include "guide_project.hpp"

#include <istring.hpp>

// Upper-case letters and digits of NAME, led by a letter ("P" put in front of
// a digit), at most eight characters; empty when NAME has none.
IString buildName(const IString &name);
// The kind's default project name; empty for a kind outside Empty..ZOQ_Local.
IString defaultProjectName(int kind);
// The kind's default program name; "MAIN" for a kind outside Empty..ZOQ_Local.
IString defaultProgramName(int kind);
// The proposal on turning to the program page: the kind's default program
// name while PROJECTNAME is still the kind's default project name, else the
// name built from it.
IString proposedProgramName(int kind, const IString &projectName);
