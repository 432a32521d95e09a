// A library without do_ndx_help.
extern "C" int helpnone_marker() { return 1; }
