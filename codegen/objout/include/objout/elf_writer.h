// The ELF32 relocatable object writer for targets S and L.
#pragma once

#include "objout/object_writer.h"

#include <memory>

// Creates the writer of the object file `object_name` (written when the
// writer is destroyed).
std::unique_ptr<ObjectWriter> elf_writer_create(const char *object_name);
