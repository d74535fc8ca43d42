// The package directory: where the start-up file, the packages and the error texts live.
#pragma once

/* The package directory, decided once and cached for the rest of the process:
   VEMRA_PACKAGES when set (an empty value counts as set); else the preset of the
   front end; else "./packages" when that directory exists; else the package directory
   of the source tree this program was built from, when it exists; else the install
   tree's.  The text belongs to this module: callers never free it. */
const char *vemra_package_path(void);

/* The graphical program stores its executable's directory here before start-up. */
void vemra_package_path_preset(const char *directory);

/* Forgets the cached answer (tests only). */
void vemra_package_path_reset(void);

/* The system library's getenv. */
const char *sys_getenv(const char *name);
