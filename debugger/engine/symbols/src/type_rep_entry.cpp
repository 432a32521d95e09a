/*
 * Passes a new default representation to the proxy, if any, and keeps it.
 */
#include "eval/type_rep_entry.hpp"

#include "eval/evaluator_proxy.hpp"

void Type_Rep_Entry::set_default_rep(uint8_t representation) {
  if (proxy_ != nullptr)
    proxy_->set_default_rep(type_code_, representation);
  default_rep_ = representation;
}
