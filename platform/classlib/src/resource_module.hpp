// Where the class library looks for a resource by number.
#pragma once

class IDynamicLinkLibrary;
struct HINSTANCE__;

// The module of RESOURCES, else of the application's user resource library,
// else null (the program's own resources).
HINSTANCE__ *resourceModule(const IDynamicLinkLibrary *resources);
