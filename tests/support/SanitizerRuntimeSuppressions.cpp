// Reports that ThreadSanitizer makes about the sanitizer runtimes themselves.
//
// When UndefinedBehaviorSanitizer shares a binary with ThreadSanitizer, its vptr check
// probes whether memory is readable by writing it into a pipe that it opens, there and
// then, in the calling thread. ThreadSanitizer intercepts that pipe() and, once one
// thread has closed its probe's pipe and another thread's probe gets the same descriptor
// number, reports the two probes as a data race. Whether the numbers meet depends on how
// the threads are scheduled: on one or two cores they do on every run. Only that frame
// of the runtime is named here, so a race in our code or JUCE's is still reported.
#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__ ((visibility ("default"), used)) const char* __tsan_default_suppressions()
{
    return "race:__sanitizer::IsAccessibleMemoryRange\n";
}
#endif
