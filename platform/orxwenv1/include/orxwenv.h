// The project manager's environment library.
#pragma once

// The value of variable NAME of SECTION (for example "Plexhall"), or null
// when the variable is not set. A section answers the stored value first,
// then the process environment; a null section reads only the process
// environment. Set nowhere, CONFIG_PATH answers the folder of the solutions
// the system delivers (share/orx/solutions beside the programs' folder),
// IPLIFDIR the PL/I guide's shared folder (share/orx/pli) and IPLIDIR the
// configuration folder.
// The text stays valid until the calling thread's next call.
extern "C" const char *readenv(const char *name, const char *section);

// Stores VALUE under NAME in SECTION of the settings file "ORXWENV1.INI" in
// the configuration folder, so other processes and later runs read it.
// 1 when stored; 0 for a null argument or a failed write.
extern "C" int writeStringValue(const char *name, const char *section, const char *value);
