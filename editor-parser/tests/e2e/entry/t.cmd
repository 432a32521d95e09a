init
call 0 CURRENT;
call 0 FROBNICATE
call 0 INIT 11 12 13
menu 1
call 0 TOKOPT
call 0 TOKOPT
call 0 SYNAOPT
call 0 SYNAOPT
call 0 AIOPT
term
