init
call 0 ALL
term
