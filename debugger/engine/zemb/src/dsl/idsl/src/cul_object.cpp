#include "idsl/cul_object.hpp"

CUL_Object::~CUL_Object() = default;

uint32_t CUL_Object::is_finished() const { return 0; }

uint32_t CUL_Object::holds() { return 1; }
