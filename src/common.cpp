// The process's single exit path (weak, replaced by the fuzz build), the fatal-error message, and the report of
// a refused allocation. Reads memoryUse; writes standard output (flushed at the end) and standard error.
#include "common.h"

#include <cstdlib>
#include <iostream>

using namespace std;

string memoryUse;

__attribute__((weak)) void endProcess(int status) {
    cout.flush();
    exit(status);
}

void fatalError(const string& message) {
    cerr << message << endl;
    endProcess(1);
}

void reportOutOfMemory() {
    cerr << "*** ERROR *** out of memory";
    if (!memoryUse.empty()) cerr << " while " << memoryUse;
    cerr << endl;
    endProcess(1);
}
