// Built into the PipeWire tests only with a sanitizer: PipeWire's JACK
// library (0.3.65) keeps each port's buffers, and the properties of the
// objects it made, past jack_client_close. The library's, not ours.

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:pipewire-0.3/jack/libjack.so\n"
           "leak:libpipewire-0.3.so\n";
}
