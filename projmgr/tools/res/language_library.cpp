// A language resource library: its texts are in the .res file of its name beside it.
