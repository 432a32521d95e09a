// A container item that shows a message of the message table as its name
// and number.
#pragma once

#include "icnrctl.hpp"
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

// The two orders of lists of message items: by item text, by number.
class MessageIdByText : public IContainerControl::CompareFn {
public:
  int isEqual(IContainerObject *first, IContainerObject *second,
              IContainerControl *container) const override;
};

class MessageIdByNumber : public IContainerControl::CompareFn {
public:
  int isEqual(IContainerObject *first, IContainerObject *second,
              IContainerControl *container) const override;
};
