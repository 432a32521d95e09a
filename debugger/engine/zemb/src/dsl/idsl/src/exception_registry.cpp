#include "idsl/exception_registry.hpp"

#include "cul/cul_exception.hpp"
#include "idsl/debuggee_os.hpp"
#include "idsl/exception_info.hpp"
#include "idsl/exception_kind.hpp"

Exception_Registry::Exception_Registry(Debuggee_OS *os,
                                       const CUL_Pointer_List<Exception_Kind> &kinds)
    : kinds_(kinds), default_actions_(40), kind_count_(kinds.count()), os_(os), positions_(40) {
  for (uint32_t i = 0; i < kinds.count(); ++i) {
    default_actions_.append(kinds.at(i)->default_action());
    positions_.append(kinds.at(i));
  }
}

Exception_Registry::~Exception_Registry() {
  for (uint32_t i = kinds_.count(); i-- > 0;)
    delete kinds_.at(i);
}

void Exception_Registry::add_kind(Exception_Kind *kind) {
  kinds_.append(kind);
  positions_.append(kind);
  ++kind_count_;
  default_actions_.append(kind->default_action());
}

uint32_t Exception_Registry::index_of(const Exception_Kind *kind) const {
  for (uint32_t i = 0; i < kind_count_; ++i)
    if (*kind == *positions_.at(i))
      return i;
  throw CUL_Exception("zemb/src/dsl/idsl/idcsgmgr", 102, CUL_OPERATION_FAILED);
}

Exception_Kind *Exception_Registry::kind_at(uint32_t position) const {
  return positions_.at(position);
}

uint32_t Exception_Registry::is_allowed(const Exception_Kind *kind, uint8_t action) const {
  const CUL_Byte_List &allowed = kind->allowed_actions();
  for (uint32_t i = 0; i < allowed.count(); ++i)
    if (allowed.at(i) == action)
      return 1;
  return 0;
}

Exception_Kind *Exception_Registry::find_kind(const Exception_Info &info) {
  uint32_t code = info.exception_code();
  uint32_t chance = info.exception_chance();
  for (uint32_t i = 0; i < kind_count_; ++i) {
    Exception_Kind *kind = positions_.at(i);
    if (kind->code() == code && kind->chance() == chance)
      return kind;
  }
  return os_ == nullptr ? nullptr : os_->add_exception_kind(code, chance);
}
