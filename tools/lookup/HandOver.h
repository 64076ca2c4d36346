#pragma once
// The two builds of tabrel-lookup. Where it can be, tabrel-lookup is linked
// statically: it then starts without the dynamic loader, and a look-up costs
// about three quarters of what it did. A static program cannot load the
// speech and book libraries, so for those uses (--ipa, --text, --show-text)
// it hands the whole command to its dynamically linked twin,
// tabrel-lookup-full.

namespace tabrel {

/// In the static build: runs the twin with the same arguments in place of
/// this process; a twin that cannot be started is reported and ends the
/// process with status 2. In the dynamic build: returns at once.
void HandOverToFullTool(char** argv);

}  // namespace tabrel
