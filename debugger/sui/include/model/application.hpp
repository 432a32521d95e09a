// The debuggee session model, as the control object uses it: the factory
// makes an Application that registers itself with the control object
// (setApplication).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

class DebuggeeProcess;
class DebuggeeThread;
class IFont;
class InfoTK;
class SessionServices;
class ThreadTK;

class Application {
public:
  // The processes, their threads and windows ask the session through SERVICES.
  explicit Application(SessionServices &services) : services_(services) {}
  // Destroys the processes still held, the first one left each time.
  virtual ~Application();
  Application(const Application &) = delete;
  Application &operator=(const Application &) = delete;

  // The process PROCESSID; for 0 or an id without a process the first one.
  // None held: fatal "Application 1.0 " with the id.
  DebuggeeProcess *process(int32_t processId) const;
  // Whether PROCESSID is held; for 0 or an id without a process, whether
  // any is.
  bool hasProcess(int32_t processId) const;
  // The first process's thread THREADID; none: fatal "Application 1.1 ".
  DebuggeeThread *findThread(uint32_t threadId) const;
  // Called by a process when it is made and when it goes.
  void addProcess(DebuggeeProcess *process);
  void removeProcess(DebuggeeProcess *process);
  const std::map<int32_t, DebuggeeProcess *> &processes() const { return processes_; }
  SessionServices &services() const { return services_; }

protected:
  // The first step of the end: every process goes, before the program is
  // stopped.
  void destroyProcesses();

public:
  // 1 while a fatal or detached box is on the screen.
  int messageBoxOpen = 0;
  // 1 once an execution request has lasted longer than the step timer.
  int longRunning = 0;
  // 1: destroying the Application leaves the program as it is.
  int keepProgram = 0;

  virtual void step(int stepKind, unsigned long threadId, unsigned long viewNumber, int flags) = 0;
  virtual void beginExecution(int generalOption, int runFlag) = 0;
  virtual void applyExceptionChoice(unsigned eventNumber) = 0;
  virtual void runAllThreads(unsigned long value) = 0;
  virtual void showRunningDisplay(int flag) = 0;
  virtual void endExecution(int windowFlag, int stoppedFlag) = 0;
  virtual void run() = 0;
  // Interrupts the program when the engine can halt; sends no request.
  virtual void halt() = 0;
  // Every process's windows take FONT.
  virtual void setFontForAllWindows(const IFont &font) = 0;
  // Every process's windows save their positions.
  virtual void saveAllPositions() = 0;
  // To the location that the program view VIEW gives.
  virtual void runToLocation(unsigned long threadId, unsigned long view) = 0;
  // Starts the prepared program and waits for the reply.
  virtual void startProgram() = 0;
  // The current process's current thread shows where it stands; false when
  // the process has no such thread.
  virtual bool showCurrentLocation() = 0;
  // Broadcasts of a reply's changes to every process.
  virtual void setCurrentThread(unsigned long threadId) = 0;
  virtual void threadsChanged() = 0;
  virtual void walkChangedModules() = 0;
  virtual void walkChangedParts() = 0;
  virtual void stacksChanged() = 0;
  virtual void storageChanged() = 0;
  virtual void breakpointsChanged() = 0;
  virtual void registersChanged() = 0;

private:
  SessionServices &services_;
  std::map<int32_t, DebuggeeProcess *> processes_;
};

// The Application of a session: registers with the control object while it
// lives and runs the program through the thread and information bindings.
class DebuggeeApplication : public Application {
public:
  explicit DebuggeeApplication(SessionServices &services);
  ~DebuggeeApplication() override;
  DebuggeeApplication(const DebuggeeApplication &) = delete;
  DebuggeeApplication &operator=(const DebuggeeApplication &) = delete;

  void step(int stepKind, unsigned long threadId, unsigned long viewNumber, int flags) override;
  void run() override;
  void runToLocation(unsigned long threadId, unsigned long view) override;
  void startProgram() override;
  void halt() override;
  void setFontForAllWindows(const IFont &font) override;
  void saveAllPositions() override;

  void beginExecution(int generalOption, int runFlag) override;
  void endExecution(int windowFlag, int stoppedFlag) override;
  void applyExceptionChoice(unsigned eventNumber) override;
  void runAllThreads(unsigned long value) override;
  void showRunningDisplay(int flag) override;
  bool showCurrentLocation() override;
  void setCurrentThread(unsigned long threadId) override;
  void threadsChanged() override;
  void walkChangedModules() override;
  void walkChangedParts() override;
  void stacksChanged() override;
  void storageChanged() override;
  void breakpointsChanged() override;
  void registersChanged() override;

private:
  std::unique_ptr<ThreadTK> threadTK_;
  std::unique_ptr<InfoTK> infoTK_;
};
