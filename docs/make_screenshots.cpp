// Screenshots of every window of the program, from the real widgets on the
// virtual interface, for the README's tour.
//   make_screenshots OUTPUT_FOLDER
// Run by scripts/screenshots.sh, on Qt's offscreen platform unless another one
// is chosen.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/application.h"
#include "docs/dialog_gallery.h"
#include "docs/text_fit.h"
#include "parlec/parlec.h"
#include "sim/virtual_bus.h"
#include "sim/virtual_dmx_interface.h"

namespace {

constexpr int kExitUsage = 2;
// Also the result when a picture could not be written.
constexpr int kExitClipped = 1;

}  // namespace

int main(int argc, char** argv) {
    // A desktop's full-HD screen at 100 %: the offscreen platform's own is
    // smaller than the console, which would then scroll.
    if (const char* platform = std::getenv("QT_QPA_PLATFORM");
        platform == nullptr || std::string_view(platform) == "offscreen") {
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" OSTRUM_DESKTOP_SCREEN, 1);
    }
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_screenshots OUTPUT_FOLDER\n");
        return kExitUsage;
    }
    app::configureApplication();
    const QDir output(QString::fromLocal8Bit(argv[1]));
    output.mkpath(QStringLiteral("."));

    auto device = std::make_shared<sim::VirtualDmxInterface>(sim::kKp30ProductId);
    device->setInputSource(sim::VirtualDmxInterface::InputSource::TestPattern);
    docs::galleryInterface().open(sim::Bus::instance().plug(device));

    int exitCode = 0;
    for (const docs::GalleryEntry& entry : docs::gallery()) {
        const std::unique_ptr<QWidget> window = entry.show();
        QApplication::processEvents();
        const QString file = output.filePath(entry.name + QStringLiteral(".png"));
        if (!window->grab().save(file)) {
            std::fprintf(stderr, "make_screenshots: could not write %s\n", qPrintable(file));
            exitCode = kExitClipped;
        }
        for (const QString& clipped : docs::clippedTexts(*window)) {
            std::fprintf(stderr, "%s: clipped %s\n", qPrintable(entry.name), qPrintable(clipped));
            exitCode = kExitClipped;
        }
        std::printf("%s\n", qPrintable(file));
    }
    docs::galleryInterface().close();
    return exitCode;
}
