void sample_model() {
  fail(306, 177);           // flagged: an action's result, message 177
  result_ = 0x13b;          // flagged
  uint32_t result = 7;      // a plain result outside the commands is not flagged
  set_result(EPDC_RC_NO_PART);
  switch (result) {
  case 7:                   // a plain result outside the commands is not flagged
    break;
  }
  switch (result_) {
  case 11:                  // flagged
    break;
  }
}
