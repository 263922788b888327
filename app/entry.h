// The entry routine past its start: the application object, which takes the command line, Form1
// (with the FILE that the command line named in Edit1) and the event loop until Form1 closes.
#pragma once

namespace filemap::app {

// The process's exit status.
int run_application(int argc, char* argv[]);

}  // namespace filemap::app
