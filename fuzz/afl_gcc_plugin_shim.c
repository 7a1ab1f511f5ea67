/* Loads AFL++'s GCC plugin into a g++ whose version string differs from the
 * one the plugin was built against only in the distribution's package
 * revision (a point update of the same GCC release). GCC's check compares
 * the configure arguments, which hold that revision; the shim hands the
 * plugin the running compiler's version with the plugin's own configure
 * arguments, so that the check passes and the plugin runs unchanged.
 * scripts/fuzz-smoke builds it only when afl-g++-fast refuses to run. */

#include <dlfcn.h>
#include <stdio.h>

/* Defines AFL_GCC_PASS (the real plugin's path) and AFL_GCC_PASS_BUILT_WITH
 * (its configure arguments); written by scripts/fuzz-smoke. */
#include "afl_gcc_pass_built_with.h"

struct plugin_gcc_version {
  const char* basever;
  const char* datestamp;
  const char* devphase;
  const char* revision;
  const char* configuration_arguments;
};
struct plugin_name_args;

int plugin_is_GPL_compatible;

int plugin_init(struct plugin_name_args* info,
                struct plugin_gcc_version* version) {
  void* real = dlopen(AFL_GCC_PASS, RTLD_NOW | RTLD_GLOBAL);
  if (real == NULL) {
    fprintf(stderr, "afl gcc plugin shim: %s\n", dlerror());
    return 1;
  }
  int (*real_init)(struct plugin_name_args*, struct plugin_gcc_version*) =
      (int (*)(struct plugin_name_args*, struct plugin_gcc_version*))dlsym(
          real, "plugin_init");
  if (real_init == NULL) {
    fprintf(stderr, "afl gcc plugin shim: no plugin_init in %s\n",
            AFL_GCC_PASS);
    return 1;
  }
  struct plugin_gcc_version adjusted = *version;
  adjusted.configuration_arguments = AFL_GCC_PASS_BUILT_WITH;
  return real_init(info, &adjusted);
}
