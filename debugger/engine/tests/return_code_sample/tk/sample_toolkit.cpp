uint16_t sample_toolkit() {
  if (reply.u32(EPDC_REPLY_RETURN_CODE_OFFSET) == 300)   // flagged
    rc = 1;                                               // a toolkit code
  fail(1);                                                // a toolkit code, outside the engine
  EXPECT_EQ(epdc_word(reply, 4), 315u);                   // flagged
  EXPECT_EQ(epdc_word(reply, 8), 315u);                   // the changed-information word
  return engine_code != 7 ? rc : 0;                       // flagged
}
