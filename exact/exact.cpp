// Exact arithmetic library: shared definitions.
