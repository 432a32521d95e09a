"""The expectation of decimal_zero_divide5: a FIXED DECIMAL(5)
division by zero handled by an ON-unit that returns normally."""
import sys

from divided_by_zero import expect

expect(sys.argv, digits=5, handled=True)
