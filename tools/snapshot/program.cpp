// The program's own start-up, compiled once more for the snapshot tool:
// its main becomes TolvaneProgramMain.
#define main TolvaneProgramMain
#include "shell/main.cpp"
