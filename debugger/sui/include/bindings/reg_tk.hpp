// RegTK: the register requests and queries of the toolkit. Each failing call
// is fatal under its "RTK.n" location; the requests beep and send nothing
// while another request is outstanding. It asks the session services it is
// made with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tk_details_record;
class SessionServices;

class RegTK {
public:
  explicit RegTK(SessionServices &services) : services_(services) {}

  static constexpr int openToken = 78, closeToken = 79, setValueToken = 80, detailsToken = 82;
  // The reply of an open the engine could not carry out.
  static constexpr uint16_t notOpened = 284;
  // Change flags of getNextChanged.
  static constexpr uint32_t valueChanged = 1u << 28, valueAndNameChanged = 1u << 29,
                            newRegister = 1u << 30, registerRemoved = 1u << 31;

  // 1 opened, 0 refused (pending, or the engine answered 284). TARGET is
  // recorded with the request (a profile record, or none).
  int openReg(uint32_t threadId, uint32_t groupId, void *target);
  // Group 0 closes every group of the thread.
  void closeReg(uint32_t threadId, uint32_t groupId);
  // 1 when the engine took the value.
  int setValue(uint32_t threadId, uint32_t groupId, uint32_t registerId, const std::string &value);
  void detailsGet();
  // 1 when the register details are held in the toolkit.
  uint32_t detailsInTK();
  void detailsSync(uint32_t &groupCount, tk_details_record **&groups, uint32_t &defaultCount,
                   uint32_t *&defaultIds);
  // Register id 0 ends the walk.
  void getNextChanged(uint32_t threadId, uint32_t afterId, uint32_t &registerId, uint32_t &groupId,
                      uint32_t &flags);
  void queryData(uint32_t threadId, uint32_t groupId, uint32_t registerId, std::string &name,
                 uint32_t &attributes, std::string &value);

  // The engine's default register groups, fetching the details first when
  // the toolkit does not hold them.
  std::vector<uint32_t> defaultGroups();

private:
  SessionServices &services_;
};
