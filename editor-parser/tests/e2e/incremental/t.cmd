init
call 0 ALL
unchanged
edit 20  B = 1 +
edit 21    2;
call 20 CURRENT
edit 30  C = D E;
call 30 CURRENT
term
