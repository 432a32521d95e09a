// The table of entries this library registers with the project manager library.
#pragma once

struct IPHTrwEntries;

const IPHTrwEntries *orxwtrwEntries();
