#include "message_id_object.hpp"

#include "msg_shared.hpp"

#include <cstdio>
#include <cstring>

MessageIdObject::MessageIdObject(MsgObject *message) : message_(message), number_(message->imsg) {
  // The name (at most 255 characters), ", 0x" and eight digits.
  const size_t size = std::strlen(message->name) + 4 + 8 + 1;
  text_ = static_cast<char *>(MsgAlloc(static_cast<uint32_t>(size), 1));
  std::snprintf(text_, size, "%s%s%8.8lX", message->name, ", 0x",
                static_cast<unsigned long>(number_));
  setIconText(text_);
  setFieldText(0, text_);
}

MessageIdObject::~MessageIdObject() { MsgFree(text_); }

int MessageIdByText::isEqual(IContainerObject *first, IContainerObject *second,
                             IContainerControl *) const {
  return first->iconText().compare(second->iconText());
}

int MessageIdByNumber::isEqual(IContainerObject *first, IContainerObject *second,
                               IContainerControl *) const {
  return static_cast<int32_t>(static_cast<MessageIdObject *>(first)->number()) -
         static_cast<int32_t>(static_cast<MessageIdObject *>(second)->number());
}
