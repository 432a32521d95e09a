// Message catalogs of the run-time library: open a catalog, get a text by set
// and number, close. Catalogs are text files in gencat's source syntax.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MsgCatalog *msgcat_t;

// Opens a catalog. A name without "/" is looked for beside the running
// program. Answers null when the file cannot be read.
msgcat_t msgcat_open(const char *name);
// The text of message `number` in set `set`, or null when there is none.
// The text stays valid until the catalog is closed.
const char *msgcat_get(msgcat_t catalog, int set, int number);
void msgcat_close(msgcat_t catalog);

#ifdef __cplusplus
}
#endif
