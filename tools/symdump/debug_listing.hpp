// The debug data of an image's units, one line per item.
#pragma once

class Module_Image;

// For each unit with a reader: "language U CODE", "file U N PATH",
// "line U 0xADDR LINE N", "procedure U 0xADDR 0xLENGTH 0xPROLOGUE NAME" (and
// " | SHOWN" where the name shown is another), "method U 0xADDR 0xLENGTH
// 0xPROLOGUE NAME CLASS | SHOWN", "namespace U NAME",
// "block U SCOPE 0xADDR 0xLENGTH", "frame U SCOPE NAME OFFSET SIZE TYPE",
// "register U SCOPE NAME REGISTER SIZE TYPE", "static U SCOPE NAME 0xADDR SIZE TYPE",
// "based U SCOPE NAME SLOT OFFSET SIZE TYPE", "label U SCOPE NAME 0xADDR" and
// "type U SCOPE NAME SIZE TYPE", where SCOPE is the enclosing procedure ("-"
// for the unit), a frame OFFSET or SLOT counts from EBP, a based variable
// lies OFFSET bytes on from the pointer its frame SLOT holds, and SIZE is the
// size of the type in bytes as the i386 C compiler lays it out.
void dump_debug_units(Module_Image &image);
