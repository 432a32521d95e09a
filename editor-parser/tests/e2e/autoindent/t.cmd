init
call 0 ALL
call 2 AINEW
call 3 AINEW
param TEXTLIMIT=10
call 5 AINEW
call 4 AIEXIST
flags 8
call 0 AIOPT
call 2 AINEW
call 2 AIEXIST
term
