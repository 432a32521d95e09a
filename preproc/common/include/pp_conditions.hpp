// PL/I conditions and block exits as C++ exceptions.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace pp {

// Condition codes the preprocessors establish ON-units for.
enum : int16_t {
  PLI_ZERODIVIDE = 1,
  PLI_SIZE = 3,
  PLI_CONVERSION = 4,
  PLI_STRINGSIZE = 7,
  PLI_STRINGRANGE = 8,
  PLI_ERROR = 11,
  PLI_ANYCONDITION = 26,
};

// A run-time condition that reached the preprocessor instead of its standard
// action.
class PliCondition : public std::exception {
public:
  PliCondition(int16_t code, int16_t oncode, std::string onsource = {}, std::string onloc = {})
      : code_(code), oncode_(oncode), onsource_(std::move(onsource)), onloc_(std::move(onloc)) {
    what_ = "PL/I condition " + std::to_string(code_) + ", ONCODE " + std::to_string(oncode_);
  }
  int16_t code() const noexcept { return code_; }
  int16_t oncode() const noexcept { return oncode_; }
  const std::string &onsource() const noexcept { return onsource_; }
  const std::string &onloc() const noexcept { return onloc_; }
  const char *what() const noexcept override { return what_.c_str(); }

private:
  int16_t code_;
  int16_t oncode_;
  std::string onsource_;
  std::string onloc_;
  std::string what_;
};

// GO TO out of a block: carries the resume point it is meant for and the value
// delivered there. The three forms of ORXPEJMP, KBRSJMP's second return and
// ORXPERSL are this exception and the catch at its resume point.
class BlockExit : public std::exception {
public:
  BlockExit(const void *target, intptr_t value) : target_(target), value_(value) {}
  const void *target() const noexcept { return target_; }
  intptr_t value() const noexcept { return value_; }
  const char *what() const noexcept override { return "block exit"; }

private:
  const void *target_;
  intptr_t value_;
};

// A resume point: run() answers 0 when the body returns, or the value of a
// BlockExit aimed at this point. Exits aimed elsewhere pass through.
class ResumePoint {
public:
  ResumePoint() = default;
  ResumePoint(const ResumePoint &) = delete;
  ResumePoint &operator=(const ResumePoint &) = delete;

  template <class Body> intptr_t run(Body &&body) {
    try {
      body();
      return 0;
    } catch (const BlockExit &exit) {
      if (exit.target() != this)
        throw;
      return exit.value();
    }
  }
  [[noreturn]] void jump(intptr_t value) const { throw BlockExit(this, value); }
};

} // namespace pp
