/* "_HMWR_BCDMAINX", the entry a main unit with decimal data names: its
   reference brings the decimal support into the program's link, as the
   unit's main procedure starts and ends the program itself and never calls
   it. The decimal interpreter keeps one thing across its programs, the
   count of results that lost digits (__decimal_exceptions), which starts
   at 0 without help; so what a decimal main program needs of this entry is
   only that it be defined. Called all the same (with the argument count
   and vector, as a main program's start would), it starts that count
   afresh and answers 0. */
extern int __decimal_exceptions;

int _HMWR_BCDMAINX(int argc, char **argv);

int _HMWR_BCDMAINX(int argc, char **argv) {
  (void)argc;
  (void)argv;
  __decimal_exceptions = 0;
  return 0;
}
