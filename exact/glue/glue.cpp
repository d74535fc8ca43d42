// Glue between interpreter values and the exact arithmetic library.
