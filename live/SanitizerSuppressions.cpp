// Built into zelvar-live only with a sanitizer. fontconfig, which the
// panel's text goes through, keeps part of its configuration in
// allocations nothing points to once loaded and never frees: the library's
// own state, not a leak of ours. PipeWire's JACK library (0.3.65) keeps
// each port's buffers, and the properties of the objects it made, past
// jack_client_close.

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:pipewire-0.3/jack/libjack.so\n"
           "leak:libpipewire-0.3.so\n";
}
