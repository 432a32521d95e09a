"""The expectation of decimal_zero_divide31_unhandled: a FIXED DECIMAL(31)
division by zero with no ON-unit."""
import sys

from divided_by_zero import expect

expect(sys.argv, digits=31, handled=False)
