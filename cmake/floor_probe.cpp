// Compiled alone by the floor checks: one include, named on the command line.
#include QUILLPANE_PROBE_HEADER
