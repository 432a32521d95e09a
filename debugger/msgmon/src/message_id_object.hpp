// A container item that shows a message of the message table as its name
// and number.
#pragma once

#include "icnrobj.hpp"
#include "msg_table.hpp"

class MessageIdObject : public IContainerObject {
public:
  explicit MessageIdObject(MsgObject *message);
  ~MessageIdObject() override;
  MessageIdObject(const MessageIdObject &) = delete;
  MessageIdObject &operator=(const MessageIdObject &) = delete;

  MsgObject *message() const { return message_; }
  uint32_t number() const { return number_; }
  const char *text() const { return text_; }

private:
  MsgObject *message_;
  uint32_t number_;
  char *text_;
};
