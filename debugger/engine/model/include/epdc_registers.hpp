// The register rows of a thread, as the model drives their change collection.
#pragma once

class EPDC_Registers {
public:
  virtual ~EPDC_Registers() = default;
  virtual void start_collecting() = 0;
  virtual void set_collecting(bool on) = 0;
};
