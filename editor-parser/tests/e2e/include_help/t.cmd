init
call 0 ALL
cursor 1 16
call 0 OPENINC
cursor 3 11
call 0 OPENINC
cursor 1 12
call 0 OPENINC
cursor 2 3
call 0 HELP
call 0 INITNDX helpnone
call 0 HELP
call 0 INITNDX nosuchlib
call 0 HELP
call 0 INITNDX helpfake
cursor 2 3
call 0 HELP
cursor 2 20
call 0 HELP
cursor 2 30
call 0 HELP
cursor 2 5
call 0 HELP
term
