#include "app/application.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QPixmapCache>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_menu_dialog.h"
#include "app/orderly_termination.h"
#include "app/painting_threads.h"
#include "dmx/interface_ids.h"
#include "parlec/parlec.h"
#include "ui/fixed_layout_dialog.h"
#include "ui/interface_watch_notifier.h"
#include "ui/message_box.h"

namespace {

constexpr int kExitNoInterface = 1;
constexpr int kExitNoPaintingThreads = 1;
// Qt spreads a large fill over its global thread pool, a thread for every
// CPU, and each thread keeps a stack and a heap arena of its own for half a
// minute after the paint. This program's windows are small, and two helpers
// are plenty for them.
constexpr int kPaintingThreads = 2;
// Qt's style keeps a drawn copy of every button, frame and slider part at
// each size it has drawn it, up to 10 MiB: the console's dozens of buttons of
// different sizes alone held about 150 KiB of copies. These windows repaint
// little once shown, so few copies are kept.
constexpr int kPixmapCacheKiB = 64;

}  // namespace

namespace app {

void configureApplication() {
    QApplication::setApplicationName(QStringLiteral("Ostrum"));
    // Where the platform would keep the application's settings; none are kept.
    QApplication::setOrganizationName(QString::fromUtf8("应用程序向导生成的本地应用程序"));
    QApplication::setWindowIcon(ui::applicationIcon());
    QPixmapCache::setCacheLimit(kPixmapCacheKiB);
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(std::min(pool->maxThreadCount(), kPaintingThreads));
}

}  // namespace app

bool app::Application::run() {
    PaintingThreads painting;
    if (!painting.allowed()) {
        exitCode_ = kExitNoPaintingThreads;
        return false;
    }
    const app::OrderlyTermination termination;
    // The one interface every tool the menu opens drives, for the program's life.
    dmx::DrivenInterface interface;
    std::optional<dmx::HeldInterface> held;
    if (watch_ != nullptr) {
        held.emplace(*watch_, interface);
    }
    const dmx::OpenedInterface opened = openAtStart(interface, held ? &*held : nullptr);
    if (opened != dmx::OpenedInterface::None) {
        // A program that ended without its stand-by (a flasher killed in the
        // middle of an upgrade) leaves its last frame on the line; the fixtures
        // would go on seeing it until a tool opens.
        ParlecInterfaceStandBy(interface.handle());
    }
    if (opened == dmx::OpenedInterface::Kp30) {
        ui::showMessage(nullptr, QString::fromLatin1(dmx::kFoundKp30Message));
    } else if (opened == dmx::OpenedInterface::None) {
        reportMissingInterface(held ? &*held : nullptr);
        exitCode_ = kExitNoInterface;
        return false;
    }

    if (!termination.requested()) {
        runMenu(interface, held && held->holds() ? &*held : nullptr, painting);
    }
    interface.close();
    return false;
}

namespace {

dmx::OpenedInterface kindOf(const dmx::InterfaceIdentity& identity) {
    return identity.productId == dmx::kKp30ProductId ? dmx::OpenedInterface::Kp30
                                                     : dmx::OpenedInterface::Classic;
}

}  // namespace

// With a watch, the first interface plugged in that opens, in the device
// search's order, is the one held; an interface the watch does not see (a
// system without device events) is still taken, but not followed.
dmx::OpenedInterface app::Application::openAtStart(dmx::DrivenInterface& interface,
                                                   dmx::HeldInterface* held) {
    if (devicePath_) {
        return openChosenDevice(interface, held);
    }
    if (held != nullptr) {
        for (const dmx::InterfaceIdentity& identity : held->present()) {
            const dmx::OpenResult result = held->switchTo(identity);
            if (result.opened()) {
                return kindOf(identity);
            }
            noteRefusal(result);
        }
    }
    return dmx::openInterface(interface, &inUse_);
}

void app::Application::noteRefusal(const dmx::OpenResult& result) {
    if (result.outcome == dmx::OpenOutcome::InUse && inUse_.empty()) {
        inUse_ = result.message;
    }
}

dmx::OpenedInterface app::Application::openChosenDevice(dmx::DrivenInterface& interface,
                                                        dmx::HeldInterface* held) {
    dmx::InterfaceIdentity chosen;
    chosen.path = *devicePath_;
    if (held != nullptr) {
        for (const dmx::InterfaceIdentity& identity : held->present()) {
            if (identity.path == chosen.path) {
                chosen = identity;
            }
        }
    }
    const dmx::OpenResult result = interface.open(chosen.path);
    noteRefusal(result);
    if (!result.opened()) {
        // One in use is told as such by the start-up's message.
        if (result.outcome != dmx::OpenOutcome::InUse) {
            std::fprintf(stderr, "ostrum: no USB-to-DMX interface opens at %s (--device)\n",
                         chosen.path.c_str());
        }
        return dmx::OpenedInterface::None;
    }
    if (held != nullptr && chosen.vendorId != 0) {
        held->hold(chosen);
    }
    return kindOf(chosen);
}

void app::Application::runMenu(dmx::DrivenInterface& interface, dmx::HeldInterface* held,
                               PaintingThreads& painting) {
    app::MainMenuDialog menu(interface, consoleStorage_);
    menu.setConsoleTickStarter(startConsoleTick_);
    menu.setPaintingThreads([this, &painting] {
        if (painting.make()) {
            return true;
        }
        exitCode_ = kExitNoPaintingThreads;
        return false;
    });
    if (chaseFile_) {
        menu.openChaseFileWhenShown(QFile::decodeName(QByteArray::fromStdString(*chaseFile_)));
    }
    std::unique_ptr<ui::InterfaceWatchNotifier> notifier;
    if (held != nullptr) {
        menu.followInterfaces(*held);
        interface.setChangeListener([&menu] { menu.showInterfaces(); });
        // The watch's events reach the held interface from the event loop,
        // also while a tool's window runs modally over the menu.
        notifier = std::make_unique<ui::InterfaceWatchNotifier>(*watch_);
        QObject::connect(notifier.get(), &ui::InterfaceWatchNotifier::arrived, &menu,
                         [held](const dmx::InterfaceIdentity& identity) {
                             held->handle({dmx::InterfaceEventKind::Arrived, identity});
                         });
        QObject::connect(notifier.get(), &ui::InterfaceWatchNotifier::removed, &menu,
                         [held](const dmx::InterfaceIdentity& identity) {
                             held->handle({dmx::InterfaceEventKind::Removed, identity});
                         });
    }
    menu.exec();
    interface.setChangeListener({});
}

namespace {

std::vector<std::string> pluggedInPaths(const dmx::HeldInterface* held) {
    std::vector<std::string> paths;
    if (held != nullptr) {
        for (const dmx::InterfaceIdentity& identity : held->present()) {
            paths.push_back(identity.path);
        }
    }
    return paths;
}

}  // namespace

void app::Application::reportMissingInterface(const dmx::HeldInterface* held) {
    if (!inUse_.empty()) {
        std::fprintf(stderr, "ostrum: %s\n", inUse_.c_str());
        ui::showMessage(nullptr, QString::fromStdString(inUse_));
        return;
    }
    const std::vector<dmx::InterfaceNode> nodes = dmx::findInterfaceNodes(hidraw_);
    const std::string why =
        devicePath_ ? dmx::explainMissingChosenInterface(*devicePath_, pluggedInPaths(held), nodes)
                    : dmx::explainMissingInterface(nodes);
    std::fprintf(stderr, "ostrum: %s\nostrum: %s\n", dmx::kNotFoundMessage, why.c_str());

    // With --device the box says why too: alone, its first line would deny an
    // interface that is plugged in at another path.
    QString message = QString::fromLatin1(dmx::kNotFoundMessage);
    if (devicePath_ || dmx::someNodeInaccessible(nodes)) {
        message += QLatin1Char('\n') + QString::fromStdString(why);
    }
    ui::showMessage(nullptr, message);
}
