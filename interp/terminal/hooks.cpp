// The terminal program's front-end hooks.
