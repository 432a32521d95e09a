#include "idsl/exception_kind.hpp"

Exception_Kind::Exception_Kind(const IString &name, uint32_t code, uint32_t chance,
                               uint8_t default_action, const CUL_Byte_List &allowed_actions)
    : default_action_(default_action), code_(code), name_(name), chance_(chance),
      allowed_actions_(allowed_actions) {}
