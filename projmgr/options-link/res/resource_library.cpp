// The resource library of the link options: its texts are in the .res file of its name beside
// it.
