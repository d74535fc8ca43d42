// The file hooks both programs share: devices on C streams, and messages and terms on OUT.
#pragma once
#include <cstdio>

struct device;

/* A device of the given kind whose state is the stream (null once closed). */
device *file_device(const char *name, int kind, int protocol, FILE *stream);
