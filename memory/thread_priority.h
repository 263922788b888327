// Work behind the window gives way to it where the processor is short.
#pragma once

namespace filemap::memory {

// Lowers the calling thread's priority (its nice value, which Linux keeps per thread) for work
// the window does not wait on, such as the rest of a long text copied behind its first frame:
// the window's thread and the display server then run first when the cores are all taken, and
// the work runs at full speed when they are not. The threads it starts afterwards inherit the
// lower priority. Only on a thread of the work's own: a thread may not raise its priority again.
void give_way_to_the_window();

}  // namespace filemap::memory
