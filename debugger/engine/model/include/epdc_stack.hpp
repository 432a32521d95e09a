// The call stack of a thread, as the model drives its change collection.
#pragma once

class EPDC_Stack {
public:
  virtual ~EPDC_Stack() = default;
  virtual void start_collecting() = 0;
  virtual void stop_collecting() = 0;
};
