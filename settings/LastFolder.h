#pragma once
// The folder the file choosers start in: where the user last chose a file.
// Held here for the whole process, so choosing a file never moves the
// process's current directory.

#include <string>

namespace tabrel {

/// The folder the last file was chosen in; before any, the directory the
/// process started in (read once). Ends without a "/" unless it is the root.
const std::string& LastChosenFolder();

/// Remembers `folder` (absolute) as where the next chooser starts.
void SetLastChosenFolder(std::string folder);

}  // namespace tabrel
