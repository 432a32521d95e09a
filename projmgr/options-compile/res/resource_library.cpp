// The resource library of the compile options: its texts are in the .res file of its name beside
// it.
