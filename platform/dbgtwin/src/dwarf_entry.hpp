// An entry's attributes found through its abbreviation, which is read once: whether an entry
// has an attribute is a bit of its abbreviation's, and where the value lies the sum of the
// sizes of the values before it, fixed for most. The library walks the abbreviation's pairs,
// and the values before the one looked for, at every look. The entries a walk meets (children,
// siblings, the entries references name) are given their abbreviations as they are met.
// Each answers as the library's function it is named after; where the abbreviation holds
// what is not read here (a form resolved in the entry, a constant in the abbreviation), the
// library is asked.
#pragma once

#include <elfutils/libdw.h>

#include <mutex>

namespace dbgtwin {

// As dwarf_hasattr.
bool entry_has(Dwarf_Die *die, unsigned name);
// DW_AT_abstract_origin when DIE has it, else DW_AT_specification when it has that, else 0:
// the attribute through which it integrates another entry's, in one look.
unsigned entry_origin(Dwarf_Die *die);
// As dwarf_attr: the same attribute, at the same place.
Dwarf_Attribute *entry_attr(Dwarf_Die *die, unsigned name, Dwarf_Attribute *out);
// As dwarf_attr_integrate: NAME of DIE, or of the entries its DW_AT_abstract_origin or
// DW_AT_specification take it from.
Dwarf_Attribute *entry_integrate(Dwarf_Die *die, unsigned name, Dwarf_Attribute *out);
// As dwarf_lowpc.
int entry_lowpc(Dwarf_Die *die, Dwarf_Addr *address);
// As dwarf_highpc.
int entry_highpc(Dwarf_Die *die, Dwarf_Addr *address);
// Every attribute of DIE in the order of its abbreviation, as dwarf_getattrs gives them, into
// OUT of SLOTS; -1 when they are more, or when one is the library's to give.
int entry_values(Dwarf_Die *die, Dwarf_Attribute *out, size_t slots);
// As dwarf_child and dwarf_siblingof (SIBLING may be DIE).
int entry_child(Dwarf_Die *die, Dwarf_Die *child);
int entry_sibling(Dwarf_Die *die, Dwarf_Die *sibling);
// As dwarf_formref_die.
Dwarf_Die *entry_reference(Dwarf_Attribute *attribute, Dwarf_Die *out);
// Lets go of what is known of the abbreviations of every DWARF handle of this thread: called
// before one ends, whose abbreviations' memory may then be another's.
void forget_abbreviations();
// Reads every abbreviation of every unit of DWARF into the library's tables of the handle, which
// it otherwise reads as entries need them: threads then read its entries at once.
void read_all_abbreviations(Dwarf *dwarf);
// Held while the library reads what it keeps in a handle read by threads at once (location
// expressions, call-frame rows): the program's handle, whose entries every unit may name.
std::mutex &library_lock();

} // namespace dbgtwin
