// The change lists of the model's parts, modules, threads and breakpoints:
// each records one changed object per add, and forgets an object that goes
// before its notes are written (a snapshot taken of a gone one stays).
#pragma once

#include "codec/epdc_change_list.hpp"

class EPDC_Breakpoint;
class EPDC_Module;
class EPDC_Part;
class EPDC_Thread;

class Part_Change_List : public EPDC_Change_List {
public:
  explicit Part_Change_List(EPDC_Stream_Factory *session) : EPDC_Change_List(session, 1) {}
  virtual void add(EPDC_Part *part) = 0;
  virtual void forget(const EPDC_Part *part) = 0;
};

class Breakpoint_Change_List : public EPDC_Change_List {
public:
  explicit Breakpoint_Change_List(EPDC_Stream_Factory *session) : EPDC_Change_List(session, 2) {}
  virtual void add(EPDC_Breakpoint *breakpoint) = 0;
  virtual void forget(const EPDC_Breakpoint *breakpoint) = 0;
};

class Thread_Change_List : public EPDC_Change_List {
public:
  explicit Thread_Change_List(EPDC_Stream_Factory *session) : EPDC_Change_List(session, 3) {}
  virtual void add(EPDC_Thread *thread) = 0;
  virtual void forget(const EPDC_Thread *thread) = 0;
};

class Module_Change_List : public EPDC_Change_List {
public:
  explicit Module_Change_List(EPDC_Stream_Factory *session) : EPDC_Change_List(session, 12) {}
  virtual void add(EPDC_Module *module) = 0;
  virtual void forget(const EPDC_Module *module) = 0;
};
