// Lines the return-code check flags (marked "flagged": sixteen in the three sample files) and lines
// it passes (marked otherwise); the check's test reads its report.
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

uint32_t sample_message() {
  switch (return_code()) {
  case 322:                                 // flagged
    return 173;
  case EPDC_RC_NO_ENTRY: {
    switch (view) {
    case 5:                                 // a view kind: not flagged
      return 131;
    }
    return 174;
  }
  case 0x14:                                // not a code of the enumeration
    return 175;
  // case 314: in a comment is not flagged
  case 7:                                   // flagged, after the inner switch
    return text("case 314:").size();
  }
  switch (result) {
  case 3:                                   // flagged: a command's result
    return 1;
  }
  switch (kind) {
  case 3:                                   // a kind: not flagged
    return 2;
  }
  return 0;
}
