// The instance record owns the states of the parser's parts.
#include "help_library.h"
#include "lexer_state.h"
#include "ls_instance.h"
#include "scanner.h"
#include "style_cache.h"

LS_INSTANCE::LS_INSTANCE() = default;
LS_INSTANCE::~LS_INSTANCE() = default;
