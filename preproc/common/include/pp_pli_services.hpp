// The PL/I run-time services the preprocessors call, as one interface. A
// binding forwards an entry to orxws20 where the run time provides it; the test
// fake serves the rest. Positions are 1-based. Conditions raised inside a
// service arrive as pp::PliCondition.
#pragma once

#include "pp_conditions.hpp"

#include <cstdint>
#include <string>
#include <string_view>

union PLI_DESCRIPTOR; // the run time's data descriptor (pli_types.h)

namespace pp {

// The control pair of a fetched entry.
struct FetchControl {
  void *entry = nullptr;
  void *module = nullptr;
};

class PliServices {
public:
  virtual ~PliServices() = default;

  // ---- Strings
  virtual int32_t ORXPBCCA(const char *first, int32_t first_length, const char *second,
                           int32_t second_length) = 0;
  virtual int32_t ORXPBCIN(const char *string, int32_t length, const char *search,
                           int32_t search_length, int32_t start);
  virtual int32_t ORXPBCVE(const char *string, int32_t length, int32_t start, int32_t direction,
                           const uint8_t table[256]);
  virtual void ORXPBCTD(int32_t flags, const char *from, int32_t from_length, const char *to,
                        int32_t to_length, uint8_t table[256], char pad);
  virtual void ORXPBCTM(char *string, int32_t length, const uint8_t table[256]);
  virtual void ORXPBCHX(const char *string, int32_t length, char *target);
  virtual void ORXPBCCR(const char *string, int32_t length, char *field, int32_t field_length,
                        int32_t code);
  virtual std::string_view ORXPBSUI(const char *string, int32_t length, int32_t start);
  virtual std::string_view ORXPBSUJ(const char *string, int32_t length, int32_t start,
                                    int32_t sublength);

  // ---- Bits (lengths in bits)
  virtual bool ORXPBBSO(const uint8_t *bits, int32_t length);
  virtual void ORXPBBB1(const uint8_t *a, int32_t a_length, const uint8_t *b, int32_t b_length,
                        uint8_t *target);
  virtual void ORXPBBB6(const uint8_t *a, int32_t a_length, const uint8_t *b, int32_t b_length,
                        uint8_t *target);
  virtual void ORXPBBB7(const uint8_t *a, int32_t a_length, const uint8_t *b, int32_t b_length,
                        uint8_t *target);
  virtual void ORXPBBBO(const uint8_t *a, int32_t a_length, const uint8_t *b, int32_t b_length,
                        uint8_t pattern, uint8_t *target);
  virtual int32_t ORXPCPBX(const uint8_t *bits, int32_t length);
  virtual void ORXPCBBA(int32_t value, uint8_t *target, int32_t bit_offset, int32_t length);
  virtual std::string ORXPCBCA(const uint8_t *bits, int32_t length);
  virtual void ORXPCCBA(const char *string, int32_t length, uint8_t *target);

  // ---- Numbers and text
  // Arithmetic to CHARACTER: FIXED BINARY(31) source into a blank-padded field.
  virtual void ORXPCACA(int32_t value, char *target, int32_t target_length);
  // CHARACTER to FIXED BINARY(31); CONVERSION on a string that is not a number.
  virtual void ORXPCCAA(const char *string, int32_t length, int32_t &target) = 0;
  // Right-aligned decimal text in 14 blank-filled characters; answers the first
  // non-blank.
  virtual char *ORXPCI2C(int32_t value, char *buffer14) = 0;
  virtual int32_t ORXPCMPX(const char *string, int32_t length);
  // Arithmetic to arithmetic: source, its descriptor, target, its descriptor.
  virtual void ORXPCND(const void *source, const PLI_DESCRIPTOR *source_descriptor, void *target,
                       const PLI_DESCRIPTOR *target_descriptor);
  virtual void ORXPCDN(const void *source, const PLI_DESCRIPTOR *source_descriptor, void *target,
                       const PLI_DESCRIPTOR *target_descriptor);
  virtual void ORXPCEFX(const void *source, const PLI_DESCRIPTOR *source_descriptor, void *target,
                        const PLI_DESCRIPTOR *target_descriptor);
  virtual void ORXPCYXX(const void *source, const PLI_DESCRIPTOR *source_descriptor, void *target,
                        const PLI_DESCRIPTOR *target_descriptor);
  virtual std::string ORXPCHXP(const void *data, int32_t length);

  // ---- Conditions
  virtual int16_t ORXPEOCD() = 0;
  virtual std::string ORXPEONL() = 0;
  virtual std::string ORXPEOST(uint8_t index) = 0;
  virtual const char *ORXPEOCA();
  virtual void ORXPESGU(int16_t code) = 0;
  // SIGNAL of a qualified condition (a file, or a condition name).
  virtual void ORXPESGN(int16_t code, void *qualifier) = 0;
  virtual void ORXPERSR() = 0;
  virtual int32_t ORXPERNI();
  virtual int32_t ORXPERNP();
  virtual void ORXINITX();
  // ORXPEJMP, KBRSJMP and ORXPERSL are pp::ResumePoint and pp::BlockExit.

  // ---- DISPLAY
  virtual void ORXPJDSA(std::string_view text) = 0;

  // ---- FETCH and RELEASE
  virtual void ORXPFRF(std::string_view name, FetchControl &control) = 0;
  virtual void ORXPFRO(std::string_view name, FetchControl &control);
  virtual void ORXPFRR(FetchControl &control) = 0;

protected:
  // Entries neither the run time nor this binding provides yet.
  [[noreturn]] static void missing(const char *entry);
};

// ORXPBCCA's comparison: the shorter string padded with blanks; -1, 0 or 1.
int32_t comparePadded(const char *first, int32_t first_length, const char *second,
                      int32_t second_length);

} // namespace pp
