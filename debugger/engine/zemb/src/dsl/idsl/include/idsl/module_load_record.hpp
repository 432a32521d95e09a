// What the run control is told of an image loaded into a debuggee.
#pragma once

class Module_Load_Record {
public:
  virtual ~Module_Load_Record() = default;
};
