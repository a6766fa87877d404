// fontconfig keeps part of its configuration in allocations that nothing
// points to once it is loaded and never frees; that is the library's own
// state, not a leak of ours, so LeakSanitizer is told to ignore it in the
// GUI test executables. Without a sanitizer this function is never called.

extern "C" __attribute__ ((visibility ("default"))) const char* __lsan_default_suppressions ();

extern "C" const char* __lsan_default_suppressions ()
{
	return "leak:libfontconfig.so\n";
}

// When an X connection dies inside an Xlib call, libX11 runs the
// connection's exit handler with the display lock already released and
// then releases it again on the way out of the call. That is the library's
// own double unlock (glibc's default mutexes let it pass); ThreadSanitizer
// is told to ignore it in the tests that cut a connection on purpose.
extern "C" __attribute__ ((visibility ("default"))) const char* __tsan_default_suppressions ();

extern "C" const char* __tsan_default_suppressions ()
{
	return "mutex:libX11.so.6\n";
}
