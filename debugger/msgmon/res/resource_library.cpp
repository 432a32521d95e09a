// A resource library holds no code: its texts are in the resource file
// beside it.
