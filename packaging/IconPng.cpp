// Writes the application icon as a PNG of a given size, for the icon theme:
//   tabrel-icon-png SIZE PATH
// Whole multiples of the drawing keep its pixels sharp; other sizes are
// smoothed.

#include <QImage>
#include <QString>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "res/Resources.h"

int main(int argc, char** argv)
{
    int size = 0;
    const std::string_view sizeText = argc == 3 ? argv[1] : "";
    const auto [end, error] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    if (argc != 3 || error != std::errc() || end != sizeText.data() + sizeText.size() || size < 1 || size > 1024) {
        std::fputs("usage: tabrel-icon-png SIZE PATH\n", stderr);
        return 2;
    }
    const QImage drawing(tabrel::res::MainIconXpm().data());
    if (drawing.isNull()) {
        std::fputs("tabrel-icon-png: the icon drawing does not read\n", stderr);
        return 1;
    }
    const bool multiple = size % drawing.width() == 0;
    const QImage icon = drawing.convertToFormat(QImage::Format_ARGB32)
                            .scaled(size, size, Qt::KeepAspectRatio,
                                    multiple ? Qt::FastTransformation : Qt::SmoothTransformation);
    if (!icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "tabrel-icon-png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
