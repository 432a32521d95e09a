uint16_t sample_toolkit() {
  if (reply.u32(EPDC_REPLY_RETURN_CODE_OFFSET) == 300)   // flagged
    rc = 1;                                               // a toolkit code
  fail(1);                                                // a toolkit code, outside the engine
  EXPECT_EQ(epdc_word(reply, 4), 315u);                   // flagged
  EXPECT_EQ(epdc_word(reply, 8), 315u);                   // the changed-information word
  return engine_code != 7 ? rc : 0;                       // flagged
}

// A reply builder takes the engine's code; a toolkit answer takes the toolkit's.
Bytes sample_reply(uint32_t code, uint32_t rc, uint32_t changed = 0) { return {}; }
uint16_t toolkit_answer(uint16_t rc) { return rc; }

void sample_replies() {
  push(sample_reply(213, 5));                             // flagged
  push(sample_reply(5, 0, 7));                            // a request code, success: not flagged
  push(sample_reply(213, 999));                           // not a code of the enumeration
  push(sample_reply(sample_reply(1, 0).size(), EPDC_RC_NO_PART, {3, 5})); // not flagged
  push(sample_reply(36,
                    7, 0));                               // flagged: the code on its own line
  toolkit_answer(300);                                    // a toolkit code
  s.sample_reply(213, 5);                                 // another class's: not flagged
}
