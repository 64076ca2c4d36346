/*
 * Supplies the speak command's own tool bar picture as XPM rows: a header line, four colour lines,
 * then fifteen rows of sixteen characters each.
 */
#include "res/Resources.h"

namespace tabrel::res {

namespace {

// The speak button: a loudspeaker with sound waves. '.' is transparent.
static const char* const kSpeakImage[] = {
    "16 15 4 1",
    ". c None",
    "# c #000000",
    "l c #C0C0C0",
    "n c #000080",
    "................",
    "......#.....n...",
    ".....##..n...n..",
    "....#l#...n..n..",
    "...#ll#.n..n..n.",
    "####ll#..n.n..n.",
    "#lllll#..n.n..n.",
    "#lllll#..n.n..n.",
    "#lllll#..n.n..n.",
    "####ll#..n.n..n.",
    "...#ll#.n..n..n.",
    "....#l#...n..n..",
    ".....##..n...n..",
    "......#.....n...",
    "................",
};

}  // namespace

// Only ID_SPEAK has a picture here; every other id gets an empty span.
std::span<const char* const> CommandImageXpm(int id)
{
    if (id == ID_SPEAK)
        return kSpeakImage;
    return {};
}

}  // namespace tabrel::res
