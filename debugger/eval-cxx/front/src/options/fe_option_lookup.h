// Whether an option name exists for the current target mask, looked up in the sorted option
// table with a cursor, so names asked in order cost one step each.
#pragma once

namespace orx::fe {

struct FeOptionEntry;

// The table the lookups read (sorted by name, ended by an entry without a name); null installs
// the front end's own table. The cursor starts again at the first entry.
void feOptionLookupInstall(FeOptionEntry *table);

// The entry with exactly NAME that the target mask allows, or the terminating entry.
FeOptionEntry *feOptionLookup(const char *name);
// Whether feOptionLookup finds an entry with a name.
bool feOptionKnown(const char *name);

} // namespace orx::fe
