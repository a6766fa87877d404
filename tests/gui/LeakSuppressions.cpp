// fontconfig keeps part of its configuration in allocations that nothing
// points to once it is loaded and never frees; that is the library's own
// state, not a leak of ours, so LeakSanitizer is told to ignore it in the
// GUI test executables. Without a sanitizer this function is never called.

extern "C" __attribute__ ((visibility ("default"))) const char* __lsan_default_suppressions ();

extern "C" const char* __lsan_default_suppressions ()
{
	return "leak:libfontconfig.so\n";
}
