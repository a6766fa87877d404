// Built into zelvar-live only with a sanitizer. fontconfig, which the
// panel's text goes through, keeps part of its configuration in
// allocations nothing points to once loaded and never frees: the library's
// own state, not a leak of ours.

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
