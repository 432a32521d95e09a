// One more, beside three.
