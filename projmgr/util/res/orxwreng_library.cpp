// The English resource library: its texts are in ORXWRENG.res beside it.
