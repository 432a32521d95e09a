// The project-file functions: open, change, query and close a section-key
// file through a handle.
#pragma once

#include "iphtypes.hpp"

extern "C" {
IPH_LHANDLE IPHOpenProject(IPH_HAB hab, IPH_PSZ file, IPH_ULONG mode);
IPH_ULONG IPHWriteProjectData(IPH_LHANDLE handle, IPH_PSZ app, IPH_PSZ key, IPH_PVOID data,
                              IPH_ULONG length);
IPH_ULONG IPHQueryProjectDataLen(IPH_LHANDLE handle, IPH_PSZ app, IPH_PSZ key, IPH_PULONG length);
IPH_ULONG IPHQueryProjectData(IPH_LHANDLE handle, IPH_PSZ app, IPH_PSZ key, IPH_PVOID buffer,
                              IPH_PULONG length);
IPH_ULONG IPHCloseProject(IPH_LHANDLE handle);
}
