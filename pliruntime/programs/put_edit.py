"""The PUT EDIT program's expectation, from the unit's initial values: PUT
EDIT (w, n, d) (A(6), F(7), X(1), F(8,1)) and PUT SKIP EDIT (s) (A(8)).
Edit-directed items follow one another without tabs or blanks: A(w) is the
string cut or padded with blanks to w, X(w) w blanks, F(w,d) the value
rounded half up to d fraction digits, right-aligned in w with a minus sign
before a negative value. Exit status 0."""
import decimal
import sys

from print_layout import fixed_binary, initial, packed

text = open(sys.argv[1]).read()


def a_item(value, w):
    return value[:w].ljust(w)


def f_item(value, w, d):
    rounded = decimal.Decimal(value).quantize(decimal.Decimal(1).scaleb(-d),
                                               rounding=decimal.ROUND_HALF_UP)
    return ("%.*f" % (d, rounded)).rjust(w)


d = decimal.Decimal(packed(text, "d")).scaleb(-2)
first = (a_item(initial(text, "w").decode(), 6) + f_item(fixed_binary(text, "n"), 7, 0) + " " +
         f_item(d, 8, 1))
second = a_item(initial(text, "s").decode(), 8)
open(sys.argv[2], "w").write("\f" + first + "\n" + second)
print(0)
