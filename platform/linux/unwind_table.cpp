// For a program linked static at a fixed address (DOOR_LINK fixed): the C++
// runtime's start-up code would register the program's unwind entries, and
// the first exception (every door ends with one) would then sort all of
// them. The link wraps that registration into these two, which do nothing,
// and keeps the sorted table the linker makes (--eh-frame-hdr), which the
// unwinder finds through the program's headers instead, as in any other
// program.
extern "C" void __wrap___register_frame_info(const void*, void*) {}
extern "C" void* __wrap___deregister_frame_info(const void*) { return nullptr; }
