// Lines the return-code check flags (marked "flagged": ten in the three sample files) and lines it
// passes (marked otherwise); the check's test reads its report.
void sample_command() {
  set_return_code(314);                     // flagged
  if (return_code() == 0x142)               // flagged
    set_return_code(EPDC_RC_FAILED);
  uint32_t result = 1;                      // flagged: a command's result
  if (result == 323 || 328 == result)       // flagged twice
    message_text(message_, 130);            // a message number
  set_return_code(EPDC_RC_OK);
  set_return_code(0);                       // success is not flagged
  set_return_code(999);                     // not a code of the enumeration
}
