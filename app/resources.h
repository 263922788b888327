// What the program carries inside its executable: the form description, the style sheet and
// the icon.
#pragma once

namespace filemap::app {

inline constexpr char kApplicationId[] = "org.filemap.Filemap";

// Once at start, after GTK has a display: registers the resource, loads the style sheet for the
// display, and lets the icon theme find the program's icon by the application's id, also when the
// program runs from the build folder.
void install_application_resources();

}  // namespace filemap::app
