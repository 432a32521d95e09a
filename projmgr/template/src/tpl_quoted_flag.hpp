// The process-wide mark that a quoted literal is being read.
#pragma once

namespace tpl_detail {
bool &quotedLiteral();
} // namespace tpl_detail
