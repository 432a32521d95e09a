"""The expectation of decimal_zero_divide5_unhandled: a FIXED DECIMAL(5)
division by zero with no ON-unit."""
import sys

from divided_by_zero import expect

expect(sys.argv, digits=5, handled=False)
