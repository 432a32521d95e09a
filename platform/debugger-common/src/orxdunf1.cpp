// File names of the debugger's libraries and prefixed environment variables.
