// Interpreter core: shared definitions.
