/*
 * Keeps an object's field texts in a vector that grows on writing; reading past its end gives an
 * empty string.
 */
#include "icnrobj.hpp"

IContainerObject::~IContainerObject() = default;

std::string IContainerObject::fieldText(unsigned long field) const {
  return field < fields_.size() ? fields_[field] : std::string();
}

IContainerObject &IContainerObject::setFieldText(unsigned long field, const std::string &text) {
  if (field >= fields_.size())
    fields_.resize(field + 1);
  fields_[field] = text;
  return *this;
}
