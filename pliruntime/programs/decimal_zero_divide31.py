"""The expectation of decimal_zero_divide31: a FIXED DECIMAL(31)
division by zero handled by an ON-unit that returns normally."""
import sys

from divided_by_zero import expect

expect(sys.argv, digits=31, handled=True)
