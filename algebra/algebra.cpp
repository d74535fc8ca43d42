// Commutative algebra: shared definitions of the subsystem.
