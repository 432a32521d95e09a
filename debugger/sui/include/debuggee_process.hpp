// DebuggeeProcess: a process of the program under debug, as the Application
// uses it. The debuggee-model issue builds it: a process is made on the heap
// for the Application, adds itself (Application::addProcess) when made and
// removes itself when destroyed; the Application destroys the processes it
// still holds.
#pragma once

#include <cstdint>

class DebuggeeThread;
class IFont;

class DebuggeeProcess {
public:
  virtual ~DebuggeeProcess() = default;

  virtual int32_t processId() const = 0;
  virtual uint32_t currentThreadId() const = 0;
  // The process's thread THREADID, or null.
  virtual DebuggeeThread *findThread(uint32_t threadId) = 0;

  // Passed on to the process's windows and threads.
  virtual void setWindowFont(const IFont &font) = 0;
  virtual void setCurrentThread(uint32_t threadId) = 0;
  virtual void runAllThreads(unsigned long value) = 0;
  virtual void applyExceptionChoice(unsigned eventNumber) = 0;
  virtual void breakpointsChanged() = 0;
  virtual void savePositions() = 0;
  virtual void showRunningDisplay(int windowOption) = 0;
  virtual void beginExecution(int windowOption, int runFlag) = 0;
  virtual void endExecution(int windowOption, int runningFlag) = 0;
  virtual void storageChanged() = 0;
  virtual void registersChanged() = 0;
  virtual void stacksChanged() = 0;
  virtual void threadsChanged() = 0;

  // Removes and destroys the process's module MODULEID, if it has one.
  virtual void removeModule(uint32_t moduleId) = 0;
  // The part's module (found through ModuleTK::partModule) removes and
  // destroys part PARTID, if the process has that module.
  virtual void removePart(uint16_t partId) = 0;
};
