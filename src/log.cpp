// Trace log format: line formats, reader, writer and the standard formats and outputs.
#include "log.h"
