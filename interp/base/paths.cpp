// The package directory: where the start-up file, the packages and the error texts live.
#include "interp/base/paths.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VEMRA_SOURCE_PACKAGES
#define VEMRA_SOURCE_PACKAGES ""
#endif
#ifndef VEMRA_INSTALL_PACKAGES
#define VEMRA_INSTALL_PACKAGES ""
#endif

static std::string package_path;        /* the cached answer */
static bool        package_path_known = false;
static std::string package_preset;      /* set by the graphical program */

const char *sys_getenv(const char *name) { return std::getenv(name); }

static bool is_directory(const char *path)
{
    struct stat info;
    return path[0] && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

/* The install tree beside the running program (PREFIX/bin/vemra and
   PREFIX/share/vemra/packages), so that a tree installed under another prefix than the
   one this build was configured for, or moved, still finds its library; "" when the
   program's own path cannot be read. */
static std::string installed_beside_program(void)
{
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return "";
    std::string path(exe, (size_t)length);
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash) + "/../share/vemra/packages";
}

/* A user who installed the program may start it from any folder, so the library is
   looked for where this build put it before giving up on the local default. */
static std::string package_path_decide(void)
{
    if (const char *env = sys_getenv("VEMRA_PACKAGES")) return env;
    if (!package_preset.empty()) return package_preset;
    if (is_directory("./packages")) return "./packages";
    std::string beside = installed_beside_program();
    if (!beside.empty() && is_directory(beside.c_str())) return beside;
    if (is_directory(VEMRA_SOURCE_PACKAGES)) return VEMRA_SOURCE_PACKAGES;
    if (is_directory(VEMRA_INSTALL_PACKAGES)) return VEMRA_INSTALL_PACKAGES;
    return "./packages";
}

const char *vemra_package_path(void)
{
    if (!package_path_known) {
        package_path = package_path_decide();
        package_path_known = true;
    }
    return package_path.c_str();
}

void vemra_package_path_preset(const char *directory)
{
    package_preset = directory ? directory : "";
}

void vemra_package_path_reset(void)
{
    package_path_known = false;
    package_path.clear();
}
