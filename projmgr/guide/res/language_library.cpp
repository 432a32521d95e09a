// A language resource library of the guide: its texts are in the .res file of its name beside it.
