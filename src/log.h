// Trace log format: line formats, reader, writer and the standard formats and outputs.
#ifndef DRAVIK_LOG_H
#define DRAVIK_LOG_H
#endif
