/* A library that says it is the automation C interface of another version,
 * for the package's version check. */
__attribute__((visibility("default"))) int sw_abi_version(void) { return 99; }
