#pragma once
// Start-up of a short-lived command-line tool.

namespace tabrel {

/// Maps in, with one call each, the tool's code and the first pages of its
/// heap. A look-up otherwise takes a page fault for each stretch of code and
/// each new heap page it touches, and on a virtual machine a fault costs
/// about as much as a dozen system calls. Harmless where the kernel lacks
/// the calls (before Linux 5.14): the pages then fault in as usual.
void MapInStartPages();

}  // namespace tabrel
