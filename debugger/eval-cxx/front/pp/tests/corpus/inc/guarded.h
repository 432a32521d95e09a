/* leading comment */
#ifndef GUARDED_H
#define GUARDED_H
#define GUARDED_VALUE 42
int guarded_text;
#endif
