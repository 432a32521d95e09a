/* Has no include guard, so each inclusion emits the declaration again. */
int plain_text = __LINE__;
