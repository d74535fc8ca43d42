// The graphical program's side of the front-end hooks that tests reach.
#pragma once

/* Test-only: called by fe_before_eval at every statement, in the engine thread; null in
   the program.  Tests use it to raise a fault at a statement boundary. */
extern void (*engineBeforeEvalHook)(void);
